#!/usr/bin/env python3
"""A local FTP server for the publishing upload's tests.

  ftpsserver.py tls  --root DIR --certdir DIR --user NAME --password WORD
      FTP with explicit TLS (AUTH TLS) required on the control and data
      connections, with a self-signed certificate for 127.0.0.1 made now
      and written to CERTDIR/cert.pem (the tests trust that file).
  ftpsserver.py drop
      Accepts connections and closes them at once.

Listens on 127.0.0.1 on a free port and prints "PORT <n>" once ready.
"""
import argparse
import os
import socket
import sys
import time


def make_certificate(certdir):
    from OpenSSL import crypto
    key = crypto.PKey()
    key.generate_key(crypto.TYPE_RSA, 2048)
    cert = crypto.X509()
    cert.set_version(2)
    cert.get_subject().CN = "127.0.0.1"
    cert.set_issuer(cert.get_subject())
    cert.set_serial_number(int(time.time() * 1000))
    cert.gmtime_adj_notBefore(-3600)
    cert.gmtime_adj_notAfter(24 * 3600)
    cert.set_pubkey(key)
    cert.add_extensions([
        crypto.X509Extension(b"basicConstraints", True, b"CA:TRUE"),
        crypto.X509Extension(b"subjectAltName", False, b"IP:127.0.0.1, DNS:localhost"),
    ])
    cert.sign(key, "sha256")
    cert_pem = crypto.dump_certificate(crypto.FILETYPE_PEM, cert)
    key_pem = crypto.dump_privatekey(crypto.FILETYPE_PEM, key)
    with open(os.path.join(certdir, "cert.pem"), "wb") as out:
        out.write(cert_pem)
    both = os.path.join(certdir, "server.pem")
    with open(both, "wb") as out:
        out.write(cert_pem + key_pem)
    return both


def serve_tls(args):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
    from pyftpdlib.servers import FTPServer
    import logging
    logging.basicConfig(level=getattr(logging, os.environ.get("FTPS_LOG", "ERROR")))

    class DataHandler(TLS_DTPHandler):
        # Clients that start the data connection's TLS handshake before
        # the transfer command (libcurl does) would otherwise find the
        # connection closed: the server takes an early readable data
        # connection for a dropped one.
        def readable(self):
            if self._ssl_requested and self._ssl_accepting:
                return True
            return super().readable()

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    handler = TLS_FTPHandler
    handler.certfile = make_certificate(args.certdir)
    handler.authorizer = authorizer
    handler.dtp_handler = DataHandler
    handler.tls_control_required = True
    handler.tls_data_required = True
    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever()


def serve_drop():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        conn.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["tls", "drop"])
    parser.add_argument("--root")
    parser.add_argument("--certdir")
    parser.add_argument("--user")
    parser.add_argument("--password")
    args = parser.parse_args()
    if args.mode == "tls":
        serve_tls(args)
    else:
        serve_drop()


if __name__ == "__main__":
    sys.exit(main())
