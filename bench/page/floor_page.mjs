// The framework's floor for the window benchmarks: a minimal React 19 page (the program's own
// React, from ui/node_modules) that fetches the cached persons list the program keeps for the
// same vault, draws the rows that fit in a sidebar as tall as the window, and marks its first
// painted frame with them on its timeline as "vault-sidebar-shown", as the program's page does.
// Bundled by scale_window.mjs and served by bare_window.c.
import { createElement as h, useEffect, useState } from "react";
import { createRoot } from "react-dom/client";

const ROW_HEIGHT = 28;

function Sidebar({ names }) {
  useEffect(() => {
    requestAnimationFrame(() =>
      setTimeout(() => performance.mark("vault-sidebar-shown"), 0),
    );
  }, []);
  const fit = Math.ceil(window.innerHeight / ROW_HEIGHT);
  return h(
    "aside",
    { className: "rows" },
    names.length === 0
      ? h("p", null, "This vault is empty")
      : names.slice(0, fit).map((n) =>
          h("div", { key: n, className: "row", "data-testid": "person-node" }, n),
        ),
  );
}

function Page() {
  const [names, setNames] = useState(null);
  useEffect(() => {
    fetch("persons.json", { cache: "no-store" })
      .then((r) => r.json())
      .then((envelope) =>
        setNames(Object.keys(envelope.value ?? {}).sort()),
      );
  }, []);
  return names === null ? null : h(Sidebar, { names });
}

createRoot(document.getElementById("root")).render(h(Page));
