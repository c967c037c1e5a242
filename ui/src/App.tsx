import { useEffect, useState } from 'react';
import { getName, getVersion } from './shell';

export function App() {
  const [name, setName] = useState('');
  const [version, setVersion] = useState('');
  const [error, setError] = useState('');

  useEffect(() => {
    Promise.all([getName(), getVersion()])
      .then(([n, v]) => {
        setName(n);
        setVersion(v);
      })
      .catch((e: unknown) => setError(typeof e === 'string' ? e : JSON.stringify(e)));
  }, []);

  return (
    <main className="flex h-screen flex-col items-center justify-center gap-2 bg-slate-50 text-slate-800">
      <h1 id="app-name" className="text-3xl font-semibold">
        {name}
      </h1>
      <p id="app-version" className="text-sm text-slate-500">
        {version}
      </p>
      {error && (
        <p id="app-error" className="text-sm text-red-600">
          {error}
        </p>
      )}
    </main>
  );
}
