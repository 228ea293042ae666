#!/usr/bin/env bash
# Checks `cmake --install` of the Linux clean's build BUILD: with --prefix
# alone, and with DESTDIR under another prefix, it installs the program,
# its manual page and its bash completion where PATH, man and
# bash-completion find them, and nothing else; nothing lands outside the
# folders given.
#
#   install-test.sh BUILD VERSION
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: install-test.sh BUILD VERSION" >&2
  exit 2
fi
build=$1 version=$2
source "$(dirname "${BASH_SOURCE[0]}")/check-common.sh"

expected=$(printf '%s\n' bin/cadclean share/bash-completion/completions/cadclean share/man/man1/cadclean.1)
# PREFIX (the folder the files went to) and how they were installed.
check_tree() {
  local prefix=$1 how=$2
  local files
  files=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
  [ "$files" = "$expected" ] || fail "$how installed:"$'\n'"$files"$'\n'"expected:"$'\n'"$expected"
  [ -x "$prefix/bin/cadclean" ] || { fail "$how installed no program"; return; }
  expect_version "$how: cadclean from PATH" "$version" env PATH="$prefix/bin:/usr/bin:/bin" cadclean
  expect_page_found "$prefix/share/man" "$prefix/share/man/man1/cadclean.1" "$how"
  # bash-completion looks in every XDG_DATA_DIRS folder's bash-completion/completions.
  if [ -f /usr/share/bash-completion/bash_completion ]; then
    XDG_DATA_DIRS=$prefix/share bash --norc --noprofile -c \
      'source /usr/share/bash-completion/bash_completion; __load_completion cadclean && complete -p cadclean' \
      >/dev/null 2>&1 || fail "$how: bash-completion does not load the completion"
  fi
}

cmake --install "$build" --prefix "$work/prefix" >"$work/log" || fail "cmake --install --prefix failed: $(cat "$work/log")"
check_tree "$work/prefix" "cmake --install --prefix"

mkdir "$work/stage"
DESTDIR=$work/stage cmake --install "$build" --prefix /opt/cadclean-install-test >"$work/log" ||
  fail "DESTDIR=... cmake --install --prefix /opt/... failed: $(cat "$work/log")"
[ ! -e /opt/cadclean-install-test ] || fail "cmake --install with DESTDIR wrote into /opt/cadclean-install-test"
[ "$(ls "$work/stage")" = opt ] || fail "DESTDIR holds more than opt: $(ls "$work/stage")"
check_tree "$work/stage/opt/cadclean-install-test" "DESTDIR=... cmake --install --prefix /opt/..."

finish "cmake --install: program, manual page and completion, with --prefix and with DESTDIR"
