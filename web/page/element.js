// The viewer for pages that embed it: mountViewer(element) puts one into any element, and
// defineViewer() makes <qaw-viewer> an element of its own, whose open(bytes) shows a
// document. For browsers; the package's main module (open) works in Node too.
import { mountViewer } from './mount.js';

export { mountViewer };

export function defineViewer(name = 'qaw-viewer') {
  const known = customElements.get(name);
  if (known) return known;
  class QawViewerElement extends HTMLElement {
    constructor() {
      super();
      this.viewer = mountViewer(this, { events: this });
    }
    connectedCallback() {
      // Keys turn pages once the viewer has the focus.
      if (!this.hasAttribute('tabindex')) this.tabIndex = 0;
    }
    open(bytes) {
      return this.viewer.open(bytes);
    }
  }
  customElements.define(name, QawViewerElement);
  return QawViewerElement;
}
