#!/usr/bin/env python3
"""Reference diagnostic service: python3 service/server.py [--host H] [--port P] [options]."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from vadrelo_service.cli import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
