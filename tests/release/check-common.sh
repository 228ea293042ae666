# Sourced by the Linux release checks (check-release-linux.sh,
# check-package-linux.sh, install-test.sh): the C locale, a work folder
# removed at the end, each failure said and the check carried on to its
# end, and the looks at a sum, a gzip header, a program and its manual page
# that more than one of them takes. A check ends with `finish`.

export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# FILE: the SHA-256 file beside it (FILE.sha256, as sha256sum writes it) matches it.
sum_beside_matches() { (cd "$(dirname "$1")" && sha256sum --check --status "$(basename "$1").sha256"); }

# SOURCE FORMAT: the time of SOURCE's last commit in UTC, as date's FORMAT
# gives it: the time every entry of a release bears.
commit_time() { TZ=UTC0 date -d "@$(git -C "$1" log -1 --format=%ct)" "+$2"; }

# FILE: the first ten bytes of a gzip file in hex (magic, method, flags,
# time, extra flags, system).
gzip_header() { head -c 10 "$1" | od -An -tx1 | tr -d ' \n'; }

# WHAT VERSION COMMAND...: the program that COMMAND runs, given --version,
# says that it is cadclean VERSION.
expect_version() {
  local what=$1 version=$2 said
  shift 2
  said=$("$@" --version) || { fail "$what --version failed"; return; }
  [ "$said" = "cadclean $version" ] || fail "$what --version says: $said"
}

# MANPATH PAGE WHAT: man, looking in MANPATH alone, finds cadclean's page at PAGE.
expect_page_found() {
  local found
  found=$(man --manpath="$1" -w cadclean 2>/dev/null) || true
  [ "$found" = "$2" ] || fail "$3: man does not find the page $2 (it finds: ${found:-nothing})"
}

# MESSAGE: said when nothing failed; ends the check with its exit code.
finish() {
  [ "$failed" -ne 0 ] || echo "$1"
  exit "$failed"
}
