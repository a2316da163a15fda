#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Idempotent: asks apt-get only for what dpkg does not already have.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git mold
  nlohmann-json3-dev libplist-dev libssl-dev libtbb-dev libfmt-dev libicu-dev
  libgtest-dev libgmock-dev
  trash-cli gdu lsof xdg-utils
  jdupes rmlint xfsprogs libplist-utils
  qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-window qml6-module-qtquick-layouts
  qml6-module-qtqml qml6-module-qtqml-workerscript qml6-module-qttest
  qt6-multimedia-dev
  qml6-module-qt5compat-graphicaleffects
  xvfb xauth xdotool x11-utils imagemagick libgl1-mesa-dri elfutils libxcb1-dev
  # The launch and install tests only: a window manager, the desktop-entry and AppStream
  # validators.
  openbox desktop-file-utils appstream
  # The tour test reads the tour's JSON files.
  python3
  # The tray test's tray host (a freedesktop system tray on the virtual display).
  trayer
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# The MCP client tests drive the tool server through the reference client from npm, on
# Debian's node. A node and npm that came another way (a nodesource package bundles npm)
# serve as well, and asking apt for Debian's npm beside it would fail.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)

if [ ${#missing[@]} -ne 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  echo "installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The client itself, pinned by its lock file; installed again only when the lock changed.
mcp_client="$(cd "$(dirname "$0")/.." && pwd)/tests/cli/mcp_client"
if ! cmp -s "$mcp_client/package-lock.json" "$mcp_client/node_modules/.installed-lock.json"; then
  if (cd "$mcp_client" && npm ci --no-audit --no-fund --loglevel=error >&2); then
    cp "$mcp_client/package-lock.json" "$mcp_client/node_modules/.installed-lock.json"
  else
    echo "npm ci failed in $mcp_client: the MCP client tests could not run" >&2
    exit 1
  fi
fi
