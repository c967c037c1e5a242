import type { Snippet } from '../types';

// The term list of the Dutch library: medical terms and the plain language that replaces them in
// texts for employers.

export const MEDICAL_JARGON_PAIRS: ReadonlyArray<readonly [string, string]> = [
  ['depressie', 'somberheidsklachten'],
  ['depressieve klachten', 'somberheidsklachten'],
  ['PTSS', 'stressklachten na ingrijpende gebeurtenis'],
  ['posttraumatische stressstoornis', 'stressklachten na ingrijpende gebeurtenis'],
  ['burn-out', 'overspannenheid / energieklachten'],
  ['angststoornis', 'angstklachten'],
  ['gegeneraliseerde angststoornis', 'aanhoudende angstklachten'],
  ['paniekstoornis', 'paniekaanvallen'],
  ['OCD', 'dwangklachten'],
  ['bipolaire stoornis', 'stemmingsklachten'],
  ['schizofrenie', 'psychiatrische aandoening'],
  ['psychose', 'psychiatrische aandoening'],
  ['ADHD', 'concentratieproblemen'],
  ['autisme / ASS', 'prikkelgevoeligheid / moeite met sociale situaties'],
  ['artrose', 'gewrichtsslijtage'],
  ['hernia', 'rugklachten / uitstralende klachten'],
  ['HNP', 'rugklachten met uitstraling'],
  ['cervicale hernia', 'nekklachten met uitstraling'],
  ['RSI', 'overbelastingsklachten arm/hand'],
  ['fibromyalgie', 'chronische pijnklachten'],
  ['whiplash', 'nekklachten na ongeval'],
  ['CVA', 'beroerte'],
  ['TIA', 'lichte beroerte'],
  ['epilepsie', 'aanvalsziekte'],
  ['MS', 'neurologische aandoening'],
  ['Parkinson', 'neurologische aandoening'],
  ['diabetes mellitus', 'suikerziekte'],
  ['hypertensie', 'hoge bloeddruk'],
  ['COPD', 'longaandoening'],
  ['astma', 'luchtwegklachten'],
  ['carcinoom / kanker', 'ernstige ziekte / oncologische aandoening'],
  ['metastasen', 'uitzaaiingen'],
  ['chemotherapie', 'ziekenhuisbehandeling'],
  ['radiotherapie', 'ziekenhuisbehandeling'],
  ['maligniteit', 'ernstige aandoening'],
];

export const medicalJargonContent = [
  'Forbidden medical terms and their plain-language replacements:',
  ...MEDICAL_JARGON_PAIRS.map(([term, replacement]) => `- ${term} → ${replacement}`),
].join('\n');

export const dutchSnippets: Snippet[] = [
  { id: 'default-medical-jargon', name: 'medical_jargon', categories: ['term_list'], content: medicalJargonContent },
];
