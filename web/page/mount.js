// Puts a viewer into an element of a page: its markup and style, in a shadow root of the
// element's own (so that the page's style and the viewer's keep apart), or in the element
// itself when `shadow` is false (the self-contained page). `events`: where the viewer
// listens for keys and dropped files (the viewer's own box when not given); `drawing`:
// 'elements' never paints a page's runs on a canvas.
import { MARKUP, STYLE } from './parts.js';
import { createViewer } from './view.js';

export function mountViewer(element, { shadow = true, events, drawing } = {}) {
  const root = shadow ? element.attachShadow({ mode: 'open' }) : element;
  const holder = element.ownerDocument.createElement('template');
  holder.innerHTML = `<style>${STYLE}</style>${MARKUP}`;
  root.prepend(holder.content);
  return createViewer(root, { events, drawing });
}
