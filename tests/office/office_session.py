"""A headless LibreOffice driven over a UNO pipe, loading documents as its interface does.

The interface loads a document with an interaction handler, which shows in a message box
each request it gets; Session passes a handler of its own that records, for each request,
its type and the text LibreOffice's handler would show (LibreOffice's own
InteractionRequestStringResolver), then answers it as the box's OK would.
"""
import os
import subprocess
import tempfile
import time

import uno
import unohelper
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException
from com.sun.star.task import XInteractionApprove, XInteractionHandler, XInteractionRequest

CONNECT_SECONDS = 120
REQUESTS = ("com.sun.star.task.ErrorCodeRequest", "com.sun.star.ucb.InteractiveIOException",
            "com.sun.star.ucb.InteractiveAugmentedIOException")


def readable_requests():
    """Debian's pyuno cannot hand an exception over as a value (a request is one): the
    exception's own initialisation sets `args`, which the UNO value behind it refuses, and
    the call fails. Those exceptions keep `args` as a plain exception does."""
    for name in REQUESTS:
        kind = uno.getClass(name)
        if "readable" in vars(kind):  # a subclass inherits the mark, not the setter
            continue
        uno_setattr = kind.__setattr__

        def setattr_(self, key, value, uno_setattr=uno_setattr):
            if key == "args":
                BaseException.__setattr__(self, key, value)
            else:
                uno_setattr(self, key, value)

        kind.__setattr__ = setattr_
        kind.readable = True


def property_value(name, value):
    prop = PropertyValue()
    prop.Name, prop.Value = name, value
    return prop


class Approve(unohelper.Base, XInteractionApprove):
    def select(self):
        pass


class Informational(unohelper.Base, XInteractionRequest):
    """A request with the one continuation that makes the resolver give its text (it gives
    none for a question, a request of several continuations)."""

    def __init__(self, request):
        self.request = request

    def getRequest(self):
        return self.request

    def getContinuations(self):
        return (Approve(),)


class Recorder(unohelper.Base, XInteractionHandler):
    def __init__(self, resolver):
        self.resolver = resolver
        self.seen = []  # (type name, text shown)

    def handle(self, request):
        error = request.getRequest()
        shown = self.resolver.getStringFromInformationalRequest(Informational(error))
        self.seen.append((type(error).__pyunostruct__, shown.Value if shown.IsPresent else None))
        continuations = request.getContinuations()
        # The box's OK: approve where offered, else abort.
        for wanted in ("com.sun.star.task.XInteractionApprove",
                       "com.sun.star.task.XInteractionAbort"):
            for continuation in continuations:
                if any(t.typeName == wanted for t in continuation.getTypes()):
                    continuation.select()
                    return


class Session:
    """soffice with the given -env: arguments and environment, accepting on a pipe of its
    own; a context manager that ends it."""

    def __init__(self, arguments, env, cwd):
        readable_requests()
        pipe = f"qawfilter-test-{os.getpid()}-{time.monotonic_ns()}"
        # A file, not a pipe: nobody reads standard error until the end, and a full pipe
        # would stop LibreOffice.
        self.said = tempfile.TemporaryFile()  # pylint: disable=consider-using-with
        # pylint: disable-next=consider-using-with
        self.process = subprocess.Popen(
            ["soffice", *arguments, "--headless", "--norestore", "--nologo",
             f"--accept=pipe,name={pipe};urp;"],
            env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=self.said)
        local = uno.getComponentContext()
        connector = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + CONNECT_SECONDS
        while True:
            try:
                self.ctx = connector.resolve(
                    f"uno:pipe,name={pipe};urp;StarOffice.ComponentContext")
                break
            except NoConnectException:
                if time.monotonic() > deadline or self.process.poll() is not None:
                    self.close()
                    raise
                time.sleep(0.2)
        self.smgr = self.ctx.ServiceManager
        self.desktop = self.smgr.createInstanceWithContext("com.sun.star.frame.Desktop",
                                                           self.ctx)
        self.stderr = ""

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def recorder(self):
        return Recorder(self.smgr.createInstanceWithContext(
            "com.sun.star.task.InteractionRequestStringResolver", self.ctx))

    def load(self, path):
        """(document or None, what the interface would have shown, in order)."""
        recorder = self.recorder()
        document = self.desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(str(path)), "_blank", 0,
            (property_value("InteractionHandler", recorder),))
        return document, recorder.seen

    def open_documents(self):
        return self.desktop.getComponents().createEnumeration().hasMoreElements()

    def close(self):
        try:
            self.desktop.terminate()
        except Exception:  # pylint: disable=broad-except
            pass  # the bridge ends with the process
        try:
            self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.said.seek(0)
        self.stderr = self.said.read().decode("utf-8", "replace")
        self.said.close()
