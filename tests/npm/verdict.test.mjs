// The package's verdict against the judge's, as qaw check gives it, over the damage
// campaign: every case's file (flips, zero tails, cuts of documents in several shapes) with
// the verdict, reason and warnings the native module's read came to. QAW_CAMPAIGN: the
// folder campaign_files wrote.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { open, QawError } from 'qawfilter';

const campaign = process.env.QAW_CAMPAIGN;

test('the package gives the judge\'s verdict on every case of the damage campaign',
  { skip: !campaign && 'QAW_CAMPAIGN is not set' }, async () => {
    const cases = readFileSync(path.join(campaign, 'expected.jsonl'), 'utf8').trim().split('\n')
      .map((line) => JSON.parse(line));
    assert.ok(cases.length > 1000, `${cases.length} cases`);
    const kinds = new Set();
    const differ = [];
    for (const expected of cases) {
      const bytes = readFileSync(path.join(campaign, expected.file));
      let verdict;
      try {
        verdict = (await open(bytes)).verdict;
      } catch (error) {
        assert.ok(error instanceof QawError && error.verdict, `${expected.file}: ${error.stack}`);
        verdict = error.verdict;
      }
      kinds.add(verdict.kind);
      const got = { verdict: verdict.kind, reason: verdict.reason, warnings: verdict.warnings };
      const want = { verdict: expected.verdict, reason: expected.reason,
        warnings: expected.warnings };
      if (JSON.stringify(got) !== JSON.stringify(want)) differ.push({ file: expected.file, got, want });
    }
    assert.deepEqual(differ.slice(0, 5), [], `${differ.length} of ${cases.length} differ`);
    // The campaign holds sound and damaged files both.
    assert.ok(kinds.has('document') && kinds.has('damaged'), [...kinds].join(', '));
  });

// The viewer's salvage downloads are made of the very damaged files that qaw salvage writes
// an image of: those qaw check calls salvageable, over the independent generator's damaged
// documents. QAW_INDEPENDENT: the folder tests/independent/salvage_cases.py wrote.
const independent = process.env.QAW_INDEPENDENT;

test('salvage downloads are offered where qaw check says salvageable',
  { skip: (!independent || !process.env.QAW_WEB_PACKAGE) && 'QAW_INDEPENDENT is not set' },
  async () => {
    const { DOWNLOAD } = await import(pathToFileURL(
      path.resolve(process.env.QAW_WEB_PACKAGE, 'core', 'numbers.js')).href);
    const cases = readFileSync(path.join(independent, 'expected.jsonl'), 'utf8').trim()
      .split('\n').map((line) => JSON.parse(line));
    const differ = [];
    const seen = new Set();
    for (const { file, salvageable } of cases) {
      const bytes = readFileSync(path.join(independent, 'cases', file));
      let download;
      try {
        download = (await open(bytes)).download;
      } catch (error) {
        assert.ok(error instanceof QawError, `${file}: ${error.stack}`);
        download = error.download;
      }
      let offered = false;
      if (download) {
        for (const which of [DOWNLOAD.kDownloadSalvaged, DOWNLOAD.kDownloadSalvagedText]) {
          try {
            download(which);
            offered = true;
          } catch (error) {
            assert.ok(error instanceof QawError && error.reason === 'download', error.stack);
            offered = false;
          }
          if (offered !== salvageable) differ.push({ file, which, salvageable });
        }
      } else if (salvageable) {
        differ.push({ file, salvageable, download: 'none' });
      }
      seen.add(salvageable);
    }
    assert.deepEqual(differ.slice(0, 5), [], `${differ.length} of ${cases.length} differ`);
    assert.deepEqual([...seen].sort(), [false, true], 'salvaged and refused cases both');
  });
