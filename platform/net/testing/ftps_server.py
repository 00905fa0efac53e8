#!/usr/bin/python3
"""FTPS server with implicit TLS for tests (pyftpdlib, pyOpenSSL).

Usage: ftps_server.py USER PASSWORD HOME CERTFILE [options]
  --cut-after N     end the whole server after N data bytes sent or received
  --refuse-rename   answer RNFR with 550
  --no-replace      refuse RNTO over an existing file, as some servers do
  --plain           plain FTP, no TLS at all
  --trickle         send file data one byte at a time, a few bytes a second
  --no-size         answer SIZE with 502 (the 150 reply names no size either)
  --short           send only the first half of a file, up to a line end, and
                    end the data connection cleanly as if it were complete
  --no-mlsd         answer MLSD and MLST with 502; LIST still works
  --no-listing      answer MLSD, MLST, LIST and NLST with 502
  --mute            answer no command after the log-in
  --mute-at CMD     answer no command from the first CMD on (USER: the log-in)
  --no-greeting     finish the TLS handshake, then say nothing
  --size-says N     answer SIZE with N, whatever the file's size
  --short-at N      send only the first N bytes of a file and end the data
                    connection cleanly as if it were complete
  --size-in-150     name the file's size in the reply that opens the data
                    connection, "(N bytes)", as many servers do
  --silent-data     answer EPSV and PASV with a port that takes the TCP
                    connection and never speaks (no TLS handshake)
  --no-226          take an upload's data (150, the file written) and never
                    confirm it with 226
  --cut-upload N    keep only the first N bytes of an uploaded file and
                    confirm it with 226 all the same
  --hold            never end an upload's data connection nor, from STOR on,
                    the control connection (their sockets stay open when
                    the server is done with them, so no FIN is sent)
  --log-commands F  append the verb of every command received to file F,
                    one a line, also of commands left unanswered
  --late-handshake  finish the TLS handshake of a data connection half a
                    second late, as a loaded server does: its TLS 1.3
                    session tickets come after the client sent its data

An upload whose data connection ends without the client's TLS close_notify
(reset, bare end) is answered 426, as vsftpd and proftpd do: pyftpdlib alone
would take the reset for the file's end and confirm the cut file.

Listens on 127.0.0.1 at a free port and prints "PORT <n>" once it listens.
Ends by itself when its parent goes away.
"""

import argparse
import io
import logging
import os
import socket
import sys
import threading
import time

from OpenSSL import SSL
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FileProducer, FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

cut_after = None
trickle = False
no_size = False
short = False
no_mlsd = False
no_listing = False
mute = False
mute_at = None
no_greeting = False
size_says = None
size_in_150 = False
short_at = None
silent_data = False
no_226 = False
cut_upload = None
late_handshake = False
hold = False
log_commands = None
held = []
silent_socket = None
data_bytes = 0


def count(n):
    """Counts data bytes; ends the process once the limit is reached."""
    global data_bytes
    data_bytes += n
    if cut_after is not None and data_bytes >= cut_after:
        os._exit(0)


def allowed(n):
    if cut_after is None:
        return n
    return max(0, min(n, cut_after - data_bytes))


class CountingMixin:
    def send(self, data):
        if trickle and data:
            # The whole server waits: it serves one test client.
            time.sleep(0.2)
            data = data[:1]
        n = allowed(len(data))
        if n < len(data):
            data = data[:n]
        sent = super().send(data)
        count(sent or 0)
        return sent

    def recv(self, buffer_size):
        data = super().recv(allowed(buffer_size) or 1)
        count(len(data) if data else 0)
        return data


class NamedBytes(io.BytesIO):
    """File data held in memory, named for the server's log."""

    def __init__(self, data, name):
        super().__init__(data)
        self.name = name


def first_half_to_line_end(data):
    """The first half of `data`, cut back to its last line end."""
    end = data.rfind(b"\n", 0, len(data) // 2)
    return data[:end + 1] if end >= 0 else b""


class ListingMixin:
    """SIZE, listings and RETR as the options make them."""

    def pre_process_command(self, line, cmd, arg):
        if log_commands is not None:
            with open(log_commands, "a") as log:
                log.write(cmd + "\n")
        if mute and self.authenticated:
            return
        if mute_at is not None and cmd == mute_at:
            self._muted = True
        if getattr(self, "_muted", False):
            return
        return super().pre_process_command(line, cmd, arg)

    def ftp_EPSV(self, line):
        if not silent_data:
            return super().ftp_EPSV(line)
        self.respond("229 Entering extended passive mode (|||%d|)." % silent_port())

    def ftp_PASV(self, line):
        if not silent_data:
            return super().ftp_PASV(line)
        port = silent_port()
        self.respond("227 Entering passive mode (127,0,0,1,%d,%d)." % (port >> 8, port & 255))

    def respond(self, resp, *args, **kwargs):
        if no_226 and getattr(self, "_storing", False) and resp[:3] == "226":
            self._storing = False
            return
        size = getattr(self, "_retr_size", None)
        if size_in_150 and size is not None and resp[:3] in ("125", "150"):
            resp = "%s Opening BINARY mode data connection (%d bytes)." % (resp[:3], size)
        return super().respond(resp, *args, **kwargs)

    def ftp_SIZE(self, path):
        if no_size:
            self.respond("502 Command not implemented.")
            return
        if size_says is not None:
            self.respond("213 %d" % size_says)
            return
        return super().ftp_SIZE(path)

    def ftp_MLSD(self, path):
        if no_mlsd or no_listing:
            self.respond("502 Command not implemented.")
            return
        return super().ftp_MLSD(path)

    def ftp_MLST(self, path):
        if no_mlsd or no_listing:
            self.respond("502 Command not implemented.")
            return
        return super().ftp_MLST(path)

    def ftp_LIST(self, path):
        if no_listing:
            self.respond("502 Command not implemented.")
            return
        return super().ftp_LIST(path)

    def ftp_NLST(self, path):
        if no_listing:
            self.respond("502 Command not implemented.")
            return
        return super().ftp_NLST(path)

    def ftp_STOR(self, file, mode="w"):
        self._storing = True
        if hold:
            held.append(os.dup(self.socket.fileno()))
        return super().ftp_STOR(file, mode)

    def ftp_RETR(self, file):
        try:
            self._retr_size = os.path.getsize(file)
        except OSError:
            self._retr_size = None
        if not short and short_at is None:
            return super().ftp_RETR(file)
        try:
            with open(file, "rb") as whole:
                data = whole.read()
                data = data[:short_at] if short_at is not None else first_half_to_line_end(data)
        except OSError as err:
            self.respond("550 %s." % err.strerror)
            return
        fd = NamedBytes(data, file)
        producer = FileProducer(fd, self._current_type)
        self.push_dtp_data(producer, isproducer=True, file=fd, cmd="RETR")
        return file


class UploadEndMixin:
    """Only the client's close_notify ends an upload whole."""

    def close(self):
        if hold and self.receive and not self._closed:
            held.append(os.dup(self.socket.fileno()))
        resp = getattr(self, "_resp", None)
        if (not self._closed and self.receive and self.file_obj is not None and resp
                and resp[0][:3] == "226"):
            if cut_upload is not None:
                self.file_obj.flush()
                self.file_obj.truncate(cut_upload)
            elif not self.socket.get_shutdown() & SSL.RECEIVED_SHUTDOWN:
                self.transfer_finished = False
                self._resp = ("426 Data connection ended without TLS close_notify; "
                              "transfer aborted.", resp[1])
        return super().close()

    def _do_ssl_handshake(self):
        # The first step answers the client's hello, the second takes its
        # Finished and sends the session tickets.
        self._handshake_steps = getattr(self, "_handshake_steps", 0) + 1
        if late_handshake and self._handshake_steps == 2:
            time.sleep(0.5)
        return super()._do_ssl_handshake()


class ImplicitDTPHandler(UploadEndMixin, CountingMixin, TLS_DTPHandler):
    def readable(self):
        # The client starts TLS on the data connection before it sends RETR
        # or STOR; pyftpdlib would close a connection not yet receiving.
        if self._ssl_accepting or self._ssl_want_read:
            return True
        return super().readable()


class ImplicitFTPHandler(ListingMixin, TLS_FTPHandler):
    dtp_handler = ImplicitDTPHandler
    refuse_rename = False
    no_replace = False

    def handle(self):
        # Implicit TLS: the handshake comes first, the greeting after it.
        self.secure_connection(self.ssl_context)

    def handle_ssl_established(self):
        if no_greeting:
            return
        if not getattr(self, "_greeted", False):
            self._greeted = True
            TLS_FTPHandler.handle(self)

    def ftp_PBSZ(self, line):
        self.respond("200 PBSZ=0 successful.")
        self._pbsz = True

    def ftp_RNFR(self, path):
        if self.refuse_rename:
            self.respond("550 Rename refused.")
            return
        return super().ftp_RNFR(path)

    def ftp_RNTO(self, path):
        if self.no_replace and os.path.exists(path) and self._rnfr != path:
            self._rnfr = None
            self.respond("550 File exists.")
            return
        return super().ftp_RNTO(path)


class PlainDTPHandler(CountingMixin, FTPHandler.dtp_handler):
    pass


class PlainFTPHandler(ListingMixin, FTPHandler):
    dtp_handler = PlainDTPHandler
    refuse_rename = False

    def ftp_RNFR(self, path):
        if self.refuse_rename:
            self.respond("550 Rename refused.")
            return
        return super().ftp_RNFR(path)


def silent_port():
    """A port whose connections the kernel takes and nobody serves."""
    global silent_socket
    if silent_socket is None:
        silent_socket = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        silent_socket.bind(("127.0.0.1", 0))
        silent_socket.listen(8)
    return silent_socket.getsockname()[1]


def watch_parent(parent):
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


def main():
    global cut_after, trickle, no_size, short, no_mlsd, no_listing, mute
    global mute_at, no_greeting, size_says, size_in_150, short_at, silent_data, no_226
    global cut_upload, late_handshake, hold, log_commands
    parser = argparse.ArgumentParser()
    parser.add_argument("user")
    parser.add_argument("password")
    parser.add_argument("home")
    parser.add_argument("certfile")
    parser.add_argument("--cut-after", type=int)
    parser.add_argument("--refuse-rename", action="store_true")
    parser.add_argument("--no-replace", action="store_true")
    parser.add_argument("--plain", action="store_true")
    parser.add_argument("--trickle", action="store_true")
    parser.add_argument("--no-size", action="store_true")
    parser.add_argument("--short", action="store_true")
    parser.add_argument("--no-mlsd", action="store_true")
    parser.add_argument("--no-listing", action="store_true")
    parser.add_argument("--mute", action="store_true")
    parser.add_argument("--mute-at")
    parser.add_argument("--no-greeting", action="store_true")
    parser.add_argument("--size-says", type=int)
    parser.add_argument("--size-in-150", action="store_true")
    parser.add_argument("--short-at", type=int)
    parser.add_argument("--silent-data", action="store_true")
    parser.add_argument("--no-226", action="store_true")
    parser.add_argument("--cut-upload", type=int)
    parser.add_argument("--late-handshake", action="store_true")
    parser.add_argument("--hold", action="store_true")
    parser.add_argument("--log-commands")
    args = parser.parse_args()
    cut_after = args.cut_after
    trickle = args.trickle
    no_size = args.no_size
    short = args.short
    no_mlsd = args.no_mlsd
    no_listing = args.no_listing
    mute = args.mute
    mute_at = args.mute_at
    no_greeting = args.no_greeting
    size_says = args.size_says
    size_in_150 = args.size_in_150
    short_at = args.short_at
    silent_data = args.silent_data
    no_226 = args.no_226
    cut_upload = args.cut_upload
    late_handshake = args.late_handshake
    hold = args.hold
    log_commands = args.log_commands
    logging.basicConfig(level=logging.ERROR)

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.home, perm="elradfmwMT")
    if args.plain:
        handler = PlainFTPHandler
    else:
        handler = ImplicitFTPHandler
        context = SSL.Context(SSL.TLS_SERVER_METHOD)
        context.use_certificate_chain_file(args.certfile)
        context.use_privatekey_file(args.certfile)
        context.set_options(SSL.OP_NO_COMPRESSION)
        handler.ssl_context = context
    handler.authorizer = authorizer
    handler.refuse_rename = args.refuse_rename
    handler.no_replace = args.no_replace
    handler.passive_ports = None
    handler.masquerade_address = None
    server = FTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=watch_parent, args=(os.getppid(),), daemon=True).start()
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
