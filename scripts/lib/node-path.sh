# Sourced by the project's scripts: puts the Node.js that install-deps.sh
# took from the npm registry (when the machine's own was missing or older
# than 20) first on PATH. Without it, PATH stays as it is.
VELTRANO_TOOLS_DIR=${VELTRANO_TOOLS_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/.tools}
veltrano_node_bin="$VELTRANO_TOOLS_DIR/node/node_modules/.bin"
if [ -x "$veltrano_node_bin/node" ]; then
  case ":$PATH:" in
    *":$veltrano_node_bin:"*) ;;
    *) export PATH="$veltrano_node_bin:$PATH" ;;
  esac
fi
unset veltrano_node_bin
