"""Threads reading different documents at once get what each gets alone."""

from concurrent.futures import ThreadPoolExecutor

import qawfilter


def read(path):
    with qawfilter.open(path) as doc:
        return doc.text(), list(doc), qawfilter.convert(doc, to="html").data


def test_threads_reading_different_documents_at_once(documents, long_document):
    paths = [long_document, *documents.values()] * 4
    alone = {path: read(path) for path in set(paths)}
    with ThreadPoolExecutor(max_workers=8) as pool:
        together = list(pool.map(read, paths))
    assert together == [alone[path] for path in paths]


def test_threads_sharing_one_document_take_turns(long_document):
    doc = qawfilter.open(long_document)
    expected = list(doc)
    with ThreadPoolExecutor(max_workers=6) as pool:
        results = list(pool.map(lambda _: list(doc), range(12)))
    assert all(result == expected for result in results)
