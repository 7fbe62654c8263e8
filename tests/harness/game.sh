# Kept for the scripts that source it by this name: the harness is lib.sh.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
