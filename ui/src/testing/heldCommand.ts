import { setTransport, type Transport } from '../shell';

// Makes the page's transport answer `cmd` only once the returned release is called (every other
// call goes straight to `host`), as a back end slow to answer that one read would; the release
// also gives the page `host` itself back.
export function holdCommand(host: Transport, cmd: string): () => void {
  let release = () => {};
  const held = new Promise<void>((resolve) => (release = resolve));
  setTransport({ call: (c, args) => (c === cmd ? held.then(() => host.call(c, args)) : host.call(c, args)) });
  return () => {
    release();
    setTransport(host);
  };
}
