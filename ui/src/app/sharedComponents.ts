// The shared components this folder mounts.
export {
  AudioDropZone,
  FrontmatterEditor,
  MarkdownEditor,
  OcrButton,
  RecorderPanel,
  SearchableSelect,
} from '../components';
