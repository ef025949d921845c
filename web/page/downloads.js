// The document as qaw converts it, made in the page by qaw's own writers: text, HTML and ODT
// (by the ODT part, loaded when first asked for), and for a damaged document what qaw salvage
// recovers, as a document, as text and as ODT.
import { DOWNLOAD } from '../core/numbers.js';
import { writeOdt } from '../core/odt.js';

const ODT = 'application/vnd.oasis.opendocument.text';
const KINDS = {
  text: { which: DOWNLOAD.kDownloadText, suffix: '.txt', type: 'text/plain;charset=utf-8' },
  html: { which: DOWNLOAD.kDownloadHtml, suffix: '.html', type: 'text/html;charset=utf-8' },
  odt: { odt: true, suffix: '.odt', type: ODT },
  salvaged: { which: DOWNLOAD.kDownloadSalvaged, suffix: '.salvaged.qaw',
    type: 'application/octet-stream' },
  'salvaged-text': { which: DOWNLOAD.kDownloadSalvagedText, suffix: '.salvaged.txt',
    type: 'text/plain;charset=utf-8' },
  // ODT of salvage's image, as qaw convert --salvage --to odt writes it.
  'salvaged-odt': { which: DOWNLOAD.kDownloadSalvaged, odt: true, suffix: '.salvaged.odt',
    type: ODT },
};

// The file's name without its extension, as qaw names its outputs and titles them.
export function stemOf(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

// The downloads' buttons in `root` (download-KIND), for the document or refused file whose
// download(which, name) makes them (and whose bytes the ODT part writes); salvage's only
// where the verdict is damaged.
export function createDownloads($) {
  const current = { download: null, name: '', bytes: null };

  // A promise of the download of kind: { bytes, name, type }.
  async function make(kind) {
    const { which, odt, suffix, type } = KINDS[kind];
    const { download, name, bytes: source } = current;
    const made = which === undefined ? source : download(which, name);
    const bytes = odt ? await writeOdt(made, name) : made;
    return { bytes, name: `${stemOf(name) || 'document'}${suffix}`, type };
  }

  async function save(kind) {
    const { bytes, name, type } = await make(kind);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type }));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  function offer(download, name, { readable, damaged, bytes = null }) {
    Object.assign(current, { download, name, bytes });
    for (const kind of Object.keys(KINDS)) {
      const salvage = kind.startsWith('salvaged');
      $(`download-${kind}`).hidden = !download || (salvage ? !damaged : !readable);
    }
  }

  // Each button is off while its download is made (the ODT part may be loading).
  function listen(guard) {
    for (const kind of Object.keys(KINDS)) {
      const button = $(`download-${kind}`);
      button.addEventListener('click', () => {
        button.disabled = true;
        save(kind).catch((error) => guard(() => {
          throw error;
        })).finally(() => {
          button.disabled = false;
        });
      });
    }
  }

  return { make, offer, listen };
}
