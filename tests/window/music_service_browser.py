#!/usr/bin/python3
"""The system browser of the window tests (xdg-open runs it through $BROWSER): follows the music
service's sign-in page on the offline mirror, where the listener allows at once, to the
launcher's loopback callback. Anything else it is asked to open is only written down."""

import http.client
import os
import socket
import ssl
import sys
import urllib.parse

ACCOUNTS = "accounts.spotify.com"


def mirror_address(host):
    for entry in os.environ.get("ZENVARLAUNCHER_TEST_CONNECT_TO", "").split(","):
        parts = entry.split(":")
        if len(parts) == 4 and parts[0] == host:
            return parts[2], int(parts[3])
    raise SystemExit(f"no mirror for {host}")


def main(address):
    with open(os.environ["ZENVAR_TEST_BROWSER_LOG"], "a", encoding="utf-8") as log:
        log.write(urllib.parse.urlsplit(address)._replace(query="").geturl() + "\n")
    target = urllib.parse.urlsplit(address)
    if target.hostname != ACCOUNTS:
        return
    context = ssl.create_default_context(cafile=os.environ["ZENVARLAUNCHER_TEST_CA_FILE"])
    ip, port = mirror_address(ACCOUNTS)
    connection = http.client.HTTPSConnection(ip, port, context=context, timeout=10)
    # The certificate names the real host: connect to the mirror, speak to the host.
    connection.sock = context.wrap_socket(socket.create_connection((ip, port), timeout=10), server_hostname=ACCOUNTS)
    connection.request("GET", f"{target.path}?{target.query}", headers={"Host": ACCOUNTS})
    answer = connection.getresponse()
    callback = urllib.parse.urlsplit(answer.getheader("Location", ""))
    if answer.status != 302 or callback.hostname != "127.0.0.1":
        raise SystemExit(f"the sign-in page answered {answer.status}")
    back = http.client.HTTPConnection("127.0.0.1", callback.port, timeout=10)
    back.request("GET", f"{callback.path}?{callback.query}")
    back.getresponse().read()


if __name__ == "__main__":
    main(sys.argv[1])
