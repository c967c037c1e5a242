// A hidden box out of view, laid out but never seen or reached by the pointer.
export function hiddenHost(): HTMLDivElement {
  const host = document.createElement('div');
  host.setAttribute('aria-hidden', 'true');
  host.style.cssText =
    'position:fixed;left:-10000px;top:0;width:600px;height:800px;visibility:hidden;pointer-events:none;contain:strict';
  document.body.appendChild(host);
  return host;
}
