import { startTransition } from 'react';
import { useDialogs } from './dialogs/dialogsContext';
import type { AskQuestionContext } from './dialogs/pageDialog';
import { questionContexts } from './flows/questionContexts';
import { usePage } from './pageContext';
import { VaultSidebarPane } from './views';

// The vault sidebar at the window's left, while it is shown. Its actions open the page's dialogs
// on the node they were chosen on, or fill the form and the main area from it.
export function SidebarColumn() {
  const { vault, counts, vaultPath, onSelectVaultFolder, llmApiKeys, notify, overview, vaultFiles } = usePage();
  const { setMainView, setCurrentSpecialty, fill, primarySpecialty, vaultActions, creation, memory } = usePage();
  const { open } = useDialogs();
  const askQuestion = (target: AskQuestionContext) => open({ kind: 'askQuestion', target });
  if (!vault.showVault) return null;
  return (
    <aside className="flex w-72 shrink-0 flex-col border-r border-slate-200 bg-white" aria-label="Vault">
      <VaultSidebarPane
        vaultIndex={vault.vaultIndex}
        personEntries={vault.personEntries}
        onShowPersons={vault.showPersons}
        loading={!vault.indexLoaded}
        indexFresh={vault.indexFresh}
        indexError={vault.indexError}
        countsLoading={!counts.counted}
        vaultPath={vaultPath}
        onRefresh={() => void vault.refreshVault()}
        onSelectVaultFolder={() => void onSelectVaultFolder()}
        llmApiKeys={llmApiKeys}
        onNotify={notify}
        personTodoCounts={counts.todoCounts}
        personReferralCounts={counts.referralCounts}
        currentReport={vault.currentReport}
        onCreatePerson={() => open({ kind: 'personEditor', target: {} })}
        onOpenPersonDetail={(patient: string) => open({ kind: 'personEditor', target: { patient } })}
        onOpenPersonOverview={overview.openForPerson}
        onOpenTodoFile={(patient: string) => void vaultFiles.onOpenTodoFile(patient)}
        onTranscribeRecording={(patient: string, specialty: string, episode: string, file: string) =>
          void vaultFiles.onTranscribeRecording(patient, specialty, episode, file)
        }
        onRevealRecording={(patient: string, specialty: string, episode: string, file: string) =>
          void vaultFiles.onRevealRecording(patient, specialty, episode, file)
        }
        onSelectSpecialty={(patient: string, specialty: string) =>
          setMainView({ type: 'specialty', patient, specialty })
        }
        onSelectEpisode={(
          patient: string,
          episode: string,
          specialty: string,
          preventative: boolean,
          episodeName: string,
        ) => {
          // The form follows in a transition: the episode's rows are drawn at once, and the form,
          // the larger part of the work, is drawn in slices that leave the page its frames.
          startTransition(() => {
            setCurrentSpecialty(specialty);
            fill.guardReplace(() => fill.selectEpisode(patient, episode, specialty, preventative, episodeName));
          });
        }}
        onOpenCompanyDetail={(company: string) => open({ kind: 'companyEditor', target: { company } })}
        onNewEpisode={(patient: string, specialty: string) =>
          open({ kind: 'newEpisode', target: { patient, specialty } })
        }
        onNewConsultation={(patient: string, specialty: string, episode: string) =>
          open({ kind: 'newSession', target: { patient, specialty, episode } })
        }
        onAddSpecialty={(patient: string) => open({ kind: 'addDomain', target: { patient } })}
        onCreateCase={(patient: string) => open({ kind: 'newCase', target: { patient } })}
        onEditCase={(patient: string, caseId: string) => open({ kind: 'editCase', target: { patient, caseId } })}
        onEditEpisode={(patient: string, episode: string, specialty: string) =>
          open({ kind: 'editEpisode', target: { patient, specialty, episode } })
        }
        onCloseEpisode={(patient: string, episode: string, specialty: string) =>
          open({ kind: 'closeEpisode', target: { patient, specialty, episode } })
        }
        onMoveEpisode={(patient: string, fromSpecialty: string, episode: string) =>
          open({ kind: 'moveItem', target: { kind: 'episode', patient, fromSpecialty, episode } })
        }
        onMoveReport={(patient: string, fromSpecialty: string, fromEpisode: string, filename: string) =>
          open({ kind: 'moveItem', target: { kind: 'report', patient, fromSpecialty, fromEpisode, filename } })
        }
        onAddCorrespondence={(patient: string, specialty: string, episode: string) =>
          open({ kind: 'correspondence', target: { patient, specialty, episode } })
        }
        onAddMedicalHistory={(patient: string, specialty: string, episode: string) =>
          open({ kind: 'medicalHistory', target: { patient, specialty, episode } })
        }
        onManageReferences={(patient: string, specialty: string, episode: string) =>
          open({ kind: 'episodeReferences', target: { patient, specialty, episode } })
        }
        onSelectConsultation={(patient: string, specialty: string, episode: string, consultation: string) =>
          setMainView({ type: 'episode_files', patient, specialty, episode, consultation })
        }
        onFillFormFromPerson={(patient: string) => fill.guardReplace(() => void fill.fillFromPerson(patient))}
        onFillFormFromEpisode={(patient: string, episode: string, specialty: string) =>
          fill.guardReplace(() => void fill.fillFromEpisode(patient, episode, specialty))
        }
        onLoadReport={(patient: string, episode: string, file: string, specialty: string) =>
          void fill.openReport(patient, episode, file, specialty)
        }
        onAskQuestionPerson={(patient: string) => askQuestion(questionContexts.person(patient))}
        onAskQuestionEpisode={(patient: string, episode: string, specialty: string) =>
          askQuestion(questionContexts.episode(patient, episode, specialty, primarySpecialty))
        }
        onAskQuestionReport={(patient: string, episode: string, file: string, specialty: string) =>
          askQuestion(questionContexts.report(patient, episode, file, specialty, primarySpecialty))
        }
        onAskQuestionSpecialty={(patient: string, specialty: string) =>
          askQuestion(questionContexts.specialty(patient, specialty))
        }
        onAskQuestionCase={(patient: string, caseId: string) => askQuestion(questionContexts.case(patient, caseId))}
        onAskQuestionCompany={(company: string) => askQuestion(questionContexts.company(company))}
        onAskQuestionDepartment={(company: string, department: string) =>
          askQuestion(questionContexts.department(company, department))
        }
        onDeletePerson={(patient: string) => void vaultActions.onDeletePerson(patient)}
        onDeleteEpisode={(patient: string, episode: string, specialty: string) =>
          void vaultActions.onDeleteEpisode(patient, episode, specialty)
        }
        onDeleteCase={(patient: string, caseId: string) => void vaultActions.onDeleteCase(patient, caseId)}
        onDeleteReport={vaultActions.onDeleteReport}
        onRenameReport={(patient: string, episode: string, file: string, specialty: string) => {
          const next = window.prompt('Enter new filename (including .md extension):', file);
          if (!next || next === file) return;
          void vault.renameReport(patient, episode, file, next, specialty);
        }}
        onReopenEpisode={(patient: string, episode: string, specialty: string) =>
          void vaultActions.onReopenEpisode(patient, episode, specialty)
        }
        onLinkEpisodeToCase={(patient: string, specialty: string, episode: string) =>
          void creation.onLinkEpisodeToCase(patient, specialty, episode)
        }
        onSelectMemoryProposal={(patient: string) => void memory.onSelectMemoryProposal(patient)}
      />
    </aside>
  );
}
