#!/usr/bin/env bash
# Checks cadclean's bash completion as bash-completion loads it: a word
# starting with a dash completes to every option of `PROGRAM --help`,
# anything else to the folders (never the files) where the word points,
# after -- too, any file after --log, and nothing follows --help, --version
# or --names.
#
#   check-completion.sh --program PROGRAM --completion FILE
#
# Exit code 77 (skipped) where bash-completion is not installed.
set -euo pipefail
usage() { echo "usage: check-completion.sh --program PROGRAM --completion FILE" >&2; exit 2; }
program='' completion=''
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case "$1" in
    --program) program=$(realpath "$2") ;; --completion) completion=$(realpath "$2") ;;
    *) usage ;;
  esac
  shift 2
done
[ -n "$program" ] && [ -n "$completion" ] || usage
loader=/usr/share/bash-completion/bash_completion
if [ ! -f "$loader" ]; then
  echo "skipped: bash-completion is not installed (apt-get install bash-completion)"
  exit 77
fi

export LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
mkdir -p "$work/bin" "$work/disk/drawings" "$work/disk/dwg archive" "$work/disk/.hidden"
touch "$work/disk/acad.lsp" "$work/disk/drawing.dwg"
ln -s "$program" "$work/bin/cadclean"
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# The words of the command line, the last one being completed; prints what
# the completion offers, one to a line, sorted.
offers() {
  (cd "$work/disk" && PATH=$work/bin:$PATH bash --norc --noprofile -c '
      source "$1"; source "$2"; shift 2
      COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
      COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
      _cadclean cadclean "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
      printf "%s\n" "${COMPREPLY[@]}"' - "$loader" "$completion" "$@") | grep . | sort || true
}

options=$("$program" --help | sed -n 's/^  \{1,4\}\(-[^ ].*\)$/\1/p' | sed 's/   .*//' |
  tr ',' '\n' | awk 'NF { print $1 }' | grep -- '^--' | sort)
offered=$(offers cadclean --)
missing=$(comm -23 <(echo "$options") <(echo "$offered"))
[ -z "$missing" ] || fail "cadclean -- <Tab> does not offer:" $missing "(offers:" $offered")"
[ "$(offers cadclean --one)" = --one-file-system ] || fail "cadclean --one <Tab> offers: $(offers cadclean --one)"

# A hidden folder too, as bash offers one (readline's match-hidden-files).
folders=$(printf '%s\n' .hidden drawings 'dwg archive' | sort)
while IFS='|' read -r line; do
  # shellcheck disable=SC2086 # the row's words, split on purpose
  got=$(offers $line "")
  [ "$got" = "$folders" ] || fail "$line <Tab> offers:"$'\n'"$got"$'\n'"expected the folders:"$'\n'"$folders"
done <<'ROWS'
cadclean
cadclean --list
cadclean -x --yes
cadclean --list --
ROWS
[ "$(offers cadclean dr)" = drawings ] || fail "cadclean dr <Tab> offers: $(offers cadclean dr)"
[ -z "$(offers cadclean --help "")" ] || fail "cadclean --help <Tab> offers: $(offers cadclean --help "")"
[ -z "$(offers cadclean --names "")" ] || fail "cadclean --names <Tab> offers: $(offers cadclean --names "")"
# After --log, a file: the log may be a new file beside the drawings.
[ "$(offers cadclean --log dra)" = "$(printf '%s\n' drawing.dwg drawings | sort)" ] ||
  fail "cadclean --log dra <Tab> offers: $(offers cadclean --log dra)"

if [ $failed -eq 0 ]; then
  echo "completion: the options of --help, folders only, a file after --log"
fi
exit $failed
