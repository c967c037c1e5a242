import type { ReactNode } from 'react';
import { Braces, Cloud, FileText, Files, MessageSquare } from 'lucide-react';
import { Button, ModalDialog } from '../components';
import { MarkdownEditor } from './sharedComponents';

// What the generation hook reports about a prompt preview.
export interface PromptPreviewLike {
  route: 'local' | 'pipeline' | 'server-recipe' | string;
  summary: string;
  systemPrompt: string;
  userPrompt: string;
  variables: string | null;
  unmappedVariables: string[];
  serverPromptId?: string | null;
  serverPromptModel?: string | null;
  sessionDocuments: { label: string; reportType: string; userPrompt: string }[];
}

export interface PromptPreviewDialogProps {
  previewData: PromptPreviewLike;
  activeApiKey: string;
  onClose: () => void;
  onGenerateReport: () => void;
}

function Heading({ icon, children }: { icon: ReactNode; children: ReactNode }) {
  return (
    <h3 className="mb-1 mt-4 flex items-center gap-1 text-xs font-semibold uppercase tracking-wide text-slate-600 first:mt-0">
      {icon}
      {children}
    </h3>
  );
}

function ReadOnlyPrompt({
  value,
  height,
  maxHeight,
  outline = true,
}: {
  value: string;
  height: string;
  maxHeight: string;
  outline?: boolean;
}) {
  return (
    <div className="overflow-hidden rounded border border-slate-200">
      <MarkdownEditor
        value={value}
        readOnly
        height={height}
        maxHeight={maxHeight}
        lineNumbers
        foldGutter
        showOutline={outline}
        allowFullscreen={false}
      />
    </div>
  );
}

// The prompts that a Generate would send, with the variables and follow-up documents.
export function PromptPreviewDialog({
  previewData,
  activeApiKey,
  onClose,
  onGenerateReport,
}: PromptPreviewDialogProps) {
  const server = previewData.route === 'server-recipe';
  return (
    <ModalDialog
      isOpen
      title="Prompt Preview"
      onClose={onClose}
      className="max-w-5xl"
      footer={
        <>
          <Button onClick={onClose}>Close</Button>
          <Button variant="primary" disabled={activeApiKey === ''} onClick={onGenerateReport}>
            Confirm &amp; Send
          </Button>
        </>
      }
    >
      <p className="mb-3 rounded bg-slate-50 px-3 py-2 text-xs text-slate-600">{previewData.summary}</p>
      {server ? (
        <>
          <Heading icon={<Cloud className="h-3.5 w-3.5" />}> Server Prompt</Heading>
          <dl className="grid grid-cols-[8rem_1fr] gap-x-3 gap-y-1 text-xs">
            <dt className="font-mono text-slate-500">prompt_id</dt>
            <dd className="font-mono">{previewData.serverPromptId}</dd>
            <dt className="font-mono text-slate-500">model</dt>
            <dd className="font-mono">{previewData.serverPromptModel ?? '(from the prompt)'}</dd>
          </dl>
          {previewData.unmappedVariables.length > 0 && (
            <p className="mt-2 text-xs text-amber-800">
              Sent empty (no matching form field): {previewData.unmappedVariables.join(', ')}
            </p>
          )}
        </>
      ) : (
        <>
          <Heading icon={<MessageSquare className="h-3.5 w-3.5" />}> System Prompt (Hydrated)</Heading>
          <ReadOnlyPrompt value={previewData.systemPrompt} height="200px" maxHeight="300px" />
          <Heading icon={<FileText className="h-3.5 w-3.5" />}>
            {' Hydrated User Prompt (Template)'}
            {previewData.route === 'pipeline' ? ' — step 1 input' : ''}
          </Heading>
          <ReadOnlyPrompt value={previewData.userPrompt} height="300px" maxHeight="400px" />
          <p className="mt-1 text-[11px] text-slate-500">
            💡 Tip: Click the <b>▼</b> arrows in the gutter to fold/unfold sections
          </p>
        </>
      )}
      {previewData.variables !== null && previewData.variables !== undefined && (
        <>
          <Heading icon={<Braces className="h-3.5 w-3.5" />}> Variables Sent</Heading>
          <ReadOnlyPrompt value={previewData.variables} height="220px" maxHeight="320px" outline={false} />
        </>
      )}
      {previewData.sessionDocuments.map((doc) => (
        <div key={doc.reportType + doc.label}>
          <Heading icon={<Files className="h-3.5 w-3.5" />}> Session Document — {doc.label}</Heading>
          <p className="mb-1 text-[11px] text-slate-500">
            A separate LLM call made after the report. The finished report is spliced in where the consultation marker
            sits.
          </p>
          <ReadOnlyPrompt value={doc.userPrompt} height="200px" maxHeight="300px" />
        </div>
      ))}
    </ModalDialog>
  );
}
