#!/usr/bin/env bash
# Checks the manual page cadclean(1) against the program it documents:
# every option `PROGRAM --help` lists has an entry in the page's OPTIONS and
# every entry there is an option --help lists; the page names exactly the
# files --help names; man and groff read it without a warning.
#
#   check-manual-page.sh --program PROGRAM --page PAGE --source PAGE_SOURCE
#
# PAGE is the page as the build writes it, PAGE_SOURCE the file a person
# edits (release/linux/cadclean.1.in), named in the failure messages.
set -euo pipefail
usage() {
  echo "usage: check-manual-page.sh --program PROGRAM --page PAGE --source PAGE_SOURCE" >&2
  exit 2
}
program='' page='' page_source=''
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case "$1" in
    --program) program=$2 ;; --page) page=$2 ;; --source) page_source=$2 ;;
    *) usage ;;
  esac
  shift 2
done
[ -n "$program" ] && [ -n "$page" ] && [ -n "$page_source" ] || usage
for file in "$program" "$page"; do
  [ -f "$file" ] || { echo "check-manual-page: no $file" >&2; exit 1; }
done

export LC_ALL=C.UTF-8
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
help=$("$program" --help)

# --help's options: the first column of its option lines ("  -x, --long",
# "  --log FILE   text"), each spelling with its argument dropped.
help_options=$(sed -n 's/^  \{1,4\}\(-[^ ].*\)$/\1/p' <<<"$help" | sed 's/   .*//' |
  tr ',' '\n' | awk 'NF { print $1 }' | sort -u)
[ -n "$help_options" ] || fail "found no option lines in $program --help"

# The page's: the line after each .TP in its OPTIONS section, with roff's
# escapes (\-, \fB, quotes) taken off, each word that starts with a dash.
page_options=$(awk '
    /^\.SH/ { in_options = ($0 ~ /^\.SH +"?OPTIONS"?$/); next }
    in_options && tagged { print; tagged = 0; next }
    in_options && /^\.TP/ { tagged = 1 }
  ' "$page" | sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/^\.[A-Z]* *//' -e 's/"//g' |
  tr ', |[]' '\n' | grep -E '^--?[[:alnum:]]' | sort -u || true)
[ -n "$page_options" ] || fail "found no option entries (.TP in OPTIONS) in $page"

while read -r option; do
  [ -n "$option" ] || continue
  line=$(grep -m1 -E -- "^ +(-[^ ]+, )*$option([ ,]|\$)" <<<"$help" | sed 's/^ *//; s/   */: /')
  fail "cadclean --help lists $option, which the manual page does not document: add to the OPTIONS of" \
    "$page_source a .TP entry for it (--help says \"$line\"; .B for the option, .BI for one with an argument," \
    "\\- for each dash), then rebuild"
done < <(comm -23 <(echo "$help_options") <(echo "$page_options"))
while read -r option; do
  [ -n "$option" ] || continue
  fail "the manual page documents $option, which cadclean --help does not list: remove its entry from" \
    "the OPTIONS of $page_source, or list it in --help"
done < <(comm -13 <(echo "$help_options") <(echo "$page_options"))

# The names: those of --help's paragraph after "whatever its content:",
# against the bold words of the page's WHAT IS DELETED list.
help_names=$(awk '/whatever its content:$/ { names = 1; next } names && !NF { exit } names' <<<"$help" |
  tr ' ' '\n' | grep . | sort)
page_names=$(awk '/^\.nh/ { names = 1; next } /^\.hy/ { names = 0 } names' "$page" |
  sed -n 's/^\\&\\fB\(.*\)\\fR.*$/\1/p' | sed 's/\\-/-/g; s/\\e/\\/g' | sort)
[ "$(wc -l <<<"$help_names")" -ge 20 ] || fail "found $(wc -l <<<"$help_names") names in --help, expected the 23"
[ "$help_names" = "$page_names" ] ||
  fail "the page's names are not those of --help:"$'\n'"$(diff <(echo "$help_names") <(echo "$page_names") || true)"

# man's own warnings (groff -ww), as lintian runs it; any output at all fails.
warnings=$(MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man --warnings on the page:"$'\n'"$warnings"
rendered=$(MANWIDTH=80 man -l "$page" 2>/dev/null | col -b)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' 'WHAT IS DELETED' CONTAINMENT FILES EXAMPLES 'SEE ALSO'; do
  grep -q "^$section\$" <<<"$rendered" || fail "the rendered page has no section $section"
done
# The exit codes --help explains, each a tagged line of EXIT STATUS.
for code in $(sed -n '/^Exit codes:/,$p' <<<"$help" | grep -oE '(^|[ ;:])[0-9]{1,3} ' | tr -d ' ;:'); do
  grep -qE "^       $code( |$)" <<<"$rendered" || fail "the page's EXIT STATUS has no entry for $code, which --help explains"
done

if [ $failed -eq 0 ]; then
  echo "manual page: the $(wc -l <<<"$help_options") options of --help, its $(wc -l <<<"$help_names") names and its exit codes; no warning"
fi
exit $failed
