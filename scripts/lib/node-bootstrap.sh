# Sourced by install-deps.sh: makes sure Node.js 20 or newer runs the
# project's scripts. When the machine's node is missing or older (Debian 12
# ships 18), Debian's npm takes the registry package node-linux-<arch>@20,
# which holds the Node.js binary, into the project's own .tools/node.
. "$(dirname "${BASH_SOURCE[0]}")/apt.sh"
. "$(dirname "${BASH_SOURCE[0]}")/node-path.sh"

readonly VELTRANO_NODE_MAJOR=20

node_major() {
  node --version 2>/dev/null | sed -n 's/^v\([0-9]*\)\..*/\1/p'
}

node_is_recent() {
  local major
  major=$(node_major)
  [ -n "$major" ] && [ "$major" -ge "$VELTRANO_NODE_MAJOR" ]
}

ensure_node() {
  node_is_recent && return 0
  local found arch
  found=$(node --version 2>/dev/null || echo none)
  case "$(uname -m)" in
    x86_64) arch=x64 ;;
    aarch64) arch=arm64 ;;
    *) echo "No Node.js $VELTRANO_NODE_MAJOR package for $(uname -m); install Node.js $VELTRANO_NODE_MAJOR or newer" >&2; return 1 ;;
  esac
  if ! command -v npm >/dev/null; then
    apt_install nodejs npm
  fi
  echo "Node.js $VELTRANO_NODE_MAJOR or newer is not on this machine (found: $found):" \
    "taking node-linux-$arch@$VELTRANO_NODE_MAJOR from the npm registry into $VELTRANO_TOOLS_DIR/node" >&2
  npm install --prefix "$VELTRANO_TOOLS_DIR/node" --no-audit --no-fund --loglevel=error \
    "node-linux-$arch@$VELTRANO_NODE_MAJOR" >&2
  . "$(dirname "${BASH_SOURCE[0]}")/node-path.sh"
  if ! node_is_recent; then
    echo "Node.js $VELTRANO_NODE_MAJOR is still not the node on PATH (found: $(node --version 2>/dev/null || echo none))" >&2
    return 1
  fi
}
