// Display labels of episode folders and report files (the foundation's name helpers).
export {
  episodeDisplayName as episodeLabel,
  isClosedEpisodeName as isClosedEpisode,
  reportDisplayName as reportFileLabel,
} from '../foundation/vaultNames';
