import { useEffect, useState } from 'react';
import { Check, Copy } from 'lucide-react';
import { IconButton } from '../components/IconButton';

export interface QuestionAnswerBubbleProps {
  question: string;
  answer: string;
}

// One question and its answer in the conversation: the question on the right, the answer on
// the left with a button that copies it.
export function QuestionAnswerBubble({ question, answer }: QuestionAnswerBubbleProps) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), 2000);
    return () => clearTimeout(timer);
  }, [copied]);

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(answer);
      setCopied(true);
    } catch {
      setCopied(false);
    }
  };

  return (
    <div className="space-y-2" data-testid="qa-pair">
      <div className="flex justify-end">
        <div className="max-w-[80%] whitespace-pre-wrap rounded-lg rounded-br-sm bg-blue-600 px-3 py-2 text-sm text-white">
          {question}
        </div>
      </div>
      <div className="flex justify-start">
        <div className="group relative max-w-[85%] rounded-lg rounded-bl-sm border border-slate-200 bg-white px-3 py-2 pr-9 text-sm text-slate-800">
          <div className="whitespace-pre-wrap" data-testid="answer">
            {answer}
          </div>
          <IconButton
            variant="plain"
            title="Copy answer"
            onClick={() => void copy()}
            className="absolute right-1.5 top-1.5 rounded p-1 text-slate-400 hover:bg-slate-100 hover:text-slate-700"
          >
            {copied ? <Check className="h-3.5 w-3.5 text-emerald-600" /> : <Copy className="h-3.5 w-3.5" />}
          </IconButton>
        </div>
      </div>
    </div>
  );
}
