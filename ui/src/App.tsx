// The page's root view.
export { App } from './app/App';
