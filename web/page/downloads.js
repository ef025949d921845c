// The document as qaw converts it, made in the page by qaw's own writers: text and HTML, and
// for a damaged document what qaw salvage recovers, as a document and as text.
import { DOWNLOAD } from '../core/numbers.js';

const KINDS = {
  text: { which: DOWNLOAD.kDownloadText, suffix: '.txt', type: 'text/plain;charset=utf-8' },
  html: { which: DOWNLOAD.kDownloadHtml, suffix: '.html', type: 'text/html;charset=utf-8' },
  salvaged: { which: DOWNLOAD.kDownloadSalvaged, suffix: '.salvaged.qaw',
    type: 'application/octet-stream' },
  'salvaged-text': { which: DOWNLOAD.kDownloadSalvagedText, suffix: '.salvaged.txt',
    type: 'text/plain;charset=utf-8' },
};

// The file's name without its extension, as qaw names its outputs and titles them.
export function stemOf(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

// The downloads' buttons in `root` (download-KIND), for the document or refused file whose
// download(which, name) makes them; salvage's only where the verdict is damaged.
export function createDownloads($) {
  const current = { download: null, name: '' };

  function make(kind) {
    const { which, suffix, type } = KINDS[kind];
    const bytes = current.download(which, current.name);
    return { bytes, name: `${stemOf(current.name) || 'document'}${suffix}`, type };
  }

  function save(kind) {
    const { bytes, name, type } = make(kind);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type }));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  function offer(download, name, { readable, damaged }) {
    Object.assign(current, { download, name });
    for (const kind of Object.keys(KINDS)) {
      const salvage = kind.startsWith('salvaged');
      $(`download-${kind}`).hidden = !download || (salvage ? !damaged : !readable);
    }
  }

  function listen(guard) {
    for (const kind of Object.keys(KINDS)) {
      $(`download-${kind}`).addEventListener('click', () => guard(() => save(kind)));
    }
  }

  return { make, offer, listen };
}
