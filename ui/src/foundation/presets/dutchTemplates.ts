import type { Template } from '../types';

// The report, form, letter and referral templates of the Dutch occupational-health library.

const lines = (...parts: string[]): string => parts.join('\n');

function withFrontmatter(category: string, description: string, body: string): string {
  return lines('---', `categories: [${category}]`, `description: ${description}`, '---', body);
}

const standardReport = lines(
  '# Medical Report',
  '**Date:** {{date}}',
  '**Doctor:** {{professional_name}}',
  '**Supervisor:** {{supervisor}}',
  '',
  '## Patient Information',
  '- **Name:** {{person_name}}',
  '- **Date of Birth:** {{date_of_birth}}',
  '- **Company:** {{company_name}}',
  '- **Details:** {{person_data}}',
  '- **Work:** {{work}}',
  '- **First Sick Day:** {{first_sick_day_date}}',
  '',
  '## History & Context',
  '{{person_history}}',
  '',
  '## Consultation Summary',
  '{{transcription}}',
  '',
  '## Observations',
  '{{opmerking}}',
  '',
  "## Doctor's Opinion",
  '{{opmerking_arts}}',
  '',
  '---',
  '*Report generated in {{Language}}*',
);

const probleemanalyse = lines(
  'Stel een UWV Probleemanalyse op op basis van de consultverslagen in context.',
  '',
  'Gebruik de volgende structuur:',
  '',
  '## 1. Administratieve gegevens',
  'Naam werknemer, werkgever, functie, eerste ziektedag en datum van deze probleemanalyse.',
  '',
  '## 2. Beschrijving problematiek',
  'Beschrijf de klachten, het beloop en de gevolgen voor het functioneren in het werk.',
  '',
  '## 3. Diagnose / classificatie',
  'Geef de werkdiagnose en, indien beschikbaar, de CAS-classificatie.',
  '',
  '## 4. Prognose',
  'Beschrijf de verwachte ontwikkeling van de belastbaarheid en de termijn van herstel.',
  '',
  '## 5. Advies re-integratie',
  'Geef concrete adviezen voor werkhervatting, aanpassingen in het werk en vervolgafspraken.',
  '',
  'Schrijf in het Nederlands, zakelijk en objectief, zodat het document gereed is voor indiening bij het UWV.',
  'Verzin geen gegevens. Vermeld ontbrekende gegevens onder de kop "Ontbrekende informatie".',
);

const fml = lines(
  'Stel een FML (Functionele Mogelijkheden Lijst) op op basis van de consultverslagen in context.',
  '',
  'Beoordeel de volgende zes rubrieken:',
  '',
  '## 1. Persoonlijk functioneren',
  '## 2. Sociaal functioneren',
  '## 3. Aanpassing aan fysieke omgevingseisen',
  '## 4. Dynamische handelingen',
  '## 5. Statische houdingen',
  '## 6. Werktijden',
  '',
  'Geef per item een waardering: "Geen beperking", "Licht beperkt", "Matig beperkt", "Sterk beperkt" of "Niet mogelijk", met een korte toelichting.',
  '',
  'Schrijf in het Nederlands, zakelijk en objectief.',
  'Verzin geen beperkingen. Noem de rubrieken die op basis van de beschikbare informatie niet beoordeeld kunnen worden.',
);

const inzetbaarheidsprofiel = lines(
  'Stel een Inzetbaarheidsprofiel op op basis van de consultverslagen in context.',
  '',
  'Gebruik de volgende structuur:',
  '',
  '## 1. Samenvatting beperkingen',
  'De belangrijkste functionele beperkingen en de mogelijkheden die er nog zijn.',
  '',
  '## 2. Huidige werksituatie',
  'Functie, werkzaamheden, arbeidsduur en de huidige mate van werkhervatting.',
  '',
  '## 3. Mogelijkheden voor arbeid',
  'Welk werk en welke omstandigheden passend zijn, in het eigen of in ander werk.',
  '',
  '## 4. Re-integratie advies',
  'Concrete stappen voor de opbouw van werk, met tijdpad.',
  '',
  '## 5. Behandeling en interventies',
  'Lopende en geadviseerde behandelingen of interventies die de inzetbaarheid bevorderen.',
  '',
  'Schrijf in het Nederlands, zakelijk en objectief.',
  'Verzin geen gegevens. Vermeld ontbrekende gegevens onder de kop "Ontbrekende informatie".',
);

const briefCollega = lines(
  'Schrijf een brief aan een collega-arts op basis van het dossier in context.',
  '',
  'Begin met de aanhef **Geachte collega,** en volg deze opbouw:',
  '',
  '1. Aanleiding van de brief',
  '2. Korte voorgeschiedenis en verloop van het verzuim',
  '3. Huidige klachten en bevindingen',
  '4. Bedrijfsgeneeskundige beoordeling',
  '5. Vraagstelling of verzoek aan de collega',
  '6. Afsluiting',
  '',
  'Geef alleen de tekst van de brief, in het Nederlands, en sluit af met "Met collegiale groet,".',
  'Verzin geen gegevens. Vermeld ontbrekende gegevens na de brief onder "NB: ontbrekende gegevens".',
);

const briefUwv = lines(
  'Schrijf een formele brief aan het UWV op basis van het dossier in context.',
  '',
  'Begin met **Aan: UWV** en volg deze opbouw:',
  '',
  '1. Referentie: naam van de werknemer, BSN (indien beschikbaar) en dossiernummer',
  '2. Reden van schrijven',
  '3. Medische toelichting',
  '4. Eerdere documenten, zoals de probleemanalyse en de FML',
  '5. Verzoek of conclusie',
  '6. Afsluiting',
  '',
  'Schrijf in het Nederlands, formeel en zakelijk, en sluit af met "Hoogachtend," gevolgd door de naam en de BIG-registratie van de afzender.',
  'Verzin geen gegevens. Vermeld ontbrekende gegevens na de brief onder "NB: ontbrekende gegevens".',
);

const briefWerkgever = lines(
  'Schrijf een brief aan de werkgever over het verzuim en de belastbaarheid van de werknemer, op basis van het dossier in context.',
  '',
  'Begin met **Aan: [werkgever]** en volg deze opbouw:',
  '',
  '1. Aanleiding',
  '2. Functionele mogelijkheden en beperkingen',
  '3. Werkhervatting',
  '4. Tijdpad en verwachte ontwikkeling',
  '5. Advies aan de werkgever',
  '6. Afsluiting',
  '',
  'Noem nooit een diagnose, behandeling of medische voorgeschiedenis: beschrijf alleen functionele beperkingen en de belastbaarheid voor werk.',
  'Schrijf in het Nederlands en sluit af met "Met vriendelijke groet,".',
  'Verzin geen gegevens. Vermeld ontbrekende gegevens na de brief onder "NB: ontbrekende gegevens".',
);

function referral(opening: string, salutation: string, parts: string[], extra: string[]): string {
  return lines(
    opening,
    '',
    'Richt de e-mail aan de verwijsontvanger wanneer die is opgegeven; gebruik anders de plaatshouders "[naam praktijk]" en "[naam behandelaar]".',
    '',
    `Begin met de aanhef **${salutation}** en volg deze opbouw:`,
    '',
    ...parts.map((part, index) => `${index + 1}. ${part}`),
    '',
    ...extra,
    'Schrijf in het Nederlands en sluit af met "Met collegiale groet,".',
    'Verzin geen gegevens. Sluit af met een sectie "## Ontbrekende informatie" waarin je elk ontbrekend gegeven als vraag aan de bedrijfsarts formuleert.',
  );
}

const verwijzingPsycholoog = referral(
  'Schrijf een verwijzing per e-mail aan een psycholoog voor de werknemer, op basis van het dossier in context.',
  'Geachte [naam behandelaar],',
  [
    'Reden van verwijzing',
    'Gegevens van de werknemer',
    'Klachten en beloop',
    'Werksituatie en verzuim',
    'Eerdere of lopende behandelingen',
    'Vraagstelling aan de psycholoog',
    'Gewenste termijn',
    'Toestemming: "Met toestemming van patiënt"',
    'Verzoek om terugkoppeling over intake en behandelplan',
  ],
  [],
);

const verwijzingFysiotherapeut = referral(
  'Schrijf een verwijzing per e-mail aan een fysiotherapeut voor de werknemer, op basis van het dossier in context.',
  'Geachte collega,',
  [
    'Reden van verwijzing',
    'Gegevens van de werknemer',
    'Klachten en beloop',
    'Fysieke beperkingen: tillen, zittend werk, staan en lopen',
    'Werksituatie en verzuim',
    'Eerdere of lopende behandelingen',
    'Vraagstelling aan de fysiotherapeut',
    'Toestemming: "Met toestemming van patiënt"',
    'Verzoek om terugkoppeling over behandeling en belastbaarheid',
  ],
  [],
);

const verwijzingGeneriek = referral(
  'Schrijf een verwijzing per e-mail aan een zorgverlener voor de werknemer, op basis van het dossier in context.',
  'Geachte collega,',
  [
    'Reden van verwijzing',
    'Gegevens van de werknemer',
    'Klachten en beloop',
    'Relevante beperkingen voor het vakgebied van de ontvanger',
    'Werksituatie en verzuim',
    'Eerdere of lopende behandelingen',
    'Vraagstelling aan de zorgverlener',
    'Toestemming: "Met toestemming van patiënt"',
    'Verzoek om terugkoppeling',
  ],
  ['Stem inhoud en vraagstelling af op het specialisme van de ontvanger.', ''],
);

export const dutchTemplates: Template[] = [
  { id: 'default', name: 'Standard Report', categories: ['report'], content: standardReport },
  {
    id: 'default-uwv-probleemanalyse',
    name: 'Probleemanalyse',
    categories: ['uwv_form'],
    content: withFrontmatter(
      'uwv_form',
      'UWV Probleemanalyse — structured problem analysis for sick leave guidance',
      probleemanalyse,
    ),
  },
  {
    id: 'default-uwv-fml',
    name: 'FML (Functionele Mogelijkheden Lijst)',
    categories: ['uwv_form'],
    content: withFrontmatter('uwv_form', 'UWV FML — Functionele Mogelijkheden Lijst based on consultation data', fml),
  },
  {
    id: 'default-uwv-inzetbaarheidsprofiel',
    name: 'Inzetbaarheidsprofiel',
    categories: ['uwv_form'],
    content: withFrontmatter(
      'uwv_form',
      'UWV Inzetbaarheidsprofiel — employability profile based on consultation data',
      inzetbaarheidsprofiel,
    ),
  },
  {
    id: 'default-letter-colleague',
    name: 'Brief aan collega',
    categories: ['letter'],
    content: withFrontmatter(
      'letter',
      'Professional letter to a fellow physician or colleague about a patient case',
      briefCollega,
    ),
  },
  {
    id: 'default-letter-uwv',
    name: 'Brief aan UWV',
    categories: ['letter'],
    content: withFrontmatter('letter', 'Formal letter to UWV regarding a patient case', briefUwv),
  },
  {
    id: 'default-letter-employer',
    name: 'Brief aan werkgever',
    categories: ['letter'],
    content: withFrontmatter(
      'letter',
      'Letter to the employer regarding employee sick leave and work capacity',
      briefWerkgever,
    ),
  },
  {
    id: 'default-referral-psychologist',
    name: 'Verwijzing psycholoog',
    categories: ['referral'],
    content: withFrontmatter(
      'referral',
      'Referral email to a psychologist for an employee/patient',
      verwijzingPsycholoog,
    ),
  },
  {
    id: 'default-referral-physiotherapist',
    name: 'Verwijzing fysiotherapeut',
    categories: ['referral'],
    content: withFrontmatter(
      'referral',
      'Referral email to a physiotherapist for an employee/patient',
      verwijzingFysiotherapeut,
    ),
  },
  {
    id: 'default-referral-generic',
    name: 'Generieke verwijzing',
    categories: ['referral'],
    content: withFrontmatter('referral', 'Generic referral email to any healthcare provider', verwijzingGeneriek),
  },
];
