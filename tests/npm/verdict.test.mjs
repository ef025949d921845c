// The package's verdict against the judge's, as qaw check gives it, over the damage
// campaign: every case's file (flips, zero tails, cuts of documents in several shapes) with
// the verdict, reason and warnings the native module's read came to. QAW_CAMPAIGN: the
// folder campaign_files wrote.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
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
