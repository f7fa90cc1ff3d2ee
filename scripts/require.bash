# Sourced by the scripts: `require TOOL…` stops the calling script with a message naming every
# tool that is not on the PATH (or, named by its path, not there) and the step that installs it.
require() {
  local tool missing=()
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "${0##*/}: missing ${missing[*]}; scripts/setup installs what the scripts run" >&2
  exit 1
}
