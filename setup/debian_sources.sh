# The Debian 12 source packages of a dependency build (sourced by setup/windows and setup/web
# build_dependencies.sh): a private apt configuration in $CACHE/apt made from the machine's own
# archives, so the machine's apt state is never touched; the source index refreshed; and for
# each of $PACKAGES the .dsc apt would fetch now, in DSC[package] ("name size sha256").
#
# The caller sets SUITE, PACKAGES, CACHE, LABEL (the prefix of its messages) and die(), and
# holds its cache's lock. What this file does goes into the caller's cache stamp through its
# digest.

# --- the private apt configuration ---------------------------------------------------------

APT_DIR=$CACHE/apt
DOWNLOADS=$CACHE/downloads
mkdir -p "$APT_DIR/sources.list.d" "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial" "$DOWNLOADS"
: > "$APT_DIR/sources.list"
APT_OPTIONS=(-o "Dir::Etc::SourceList=$APT_DIR/sources.list"
             -o "Dir::Etc::SourceParts=$APT_DIR/sources.list.d"
             -o "Dir::State::Lists=$APT_DIR/lists"
             -o "Dir::Cache=$APT_DIR/cache")
# apt downloads as its own unprivileged user when run as root: let it write here.
if [ "$(id -u)" = 0 ] && id _apt >/dev/null 2>&1; then
  chown _apt "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial" "$DOWNLOADS"
fi

# deb-src entries for the machine's own archives, limited to the suites of $SUITE
# (bookworm, bookworm-updates, bookworm-security); the rest of each entry (URIs, components,
# Signed-By, including an inline key) is kept as it stands.
deb822_sources() {
  awk -v suite="$SUITE" '
    function keep(s) { return s == suite || index(s, suite "-") == 1 }
    function flush(   i, n, parts, kept) {
      if (nlines > 0 && enabled && has_deb) {
        n = split(suites, parts, /[ \t]+/); kept = ""
        for (i = 1; i <= n; i++) if (parts[i] != "" && keep(parts[i])) kept = kept " " parts[i]
        if (kept != "") {
          print "Types: deb-src"; print "Suites:" kept
          for (i = 1; i <= nlines; i++) print lines[i]
          print ""
        }
      }
      nlines = 0; enabled = 1; has_deb = 0; suites = ""; field = ""
    }
    BEGIN { nlines = 0; enabled = 1 }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { flush(); next }
    /^[ \t]/ { if (field == "suites") suites = suites " " $0; else if (field != "types") lines[++nlines] = $0; next }
    {
      name = tolower(substr($0, 1, index($0, ":") - 1)); value = substr($0, index($0, ":") + 1)
      field = name
      if (name == "types") { if (value ~ /(^|[ \t])deb([ \t]|$)/) has_deb = 1; next }
      if (name == "suites") { suites = value; next }
      if (name == "enabled" && value ~ /[Nn][Oo]/) enabled = 0
      lines[++nlines] = $0
    }
    END { flush() }' "$@"
}
one_line_sources() {
  awk -v suite="$SUITE" '
    $1 == "deb" {
      i = 2; options = ""
      if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) { options = options " " $i; i++ } options = options " " $i; i++ }
      if ($(i + 1) == suite || index($(i + 1), suite "-") == 1) {
        line = "deb-src" options
        for (; i <= NF; i++) line = line " " $i
        print line
      }
    }' "$@"
}
shopt -s nullglob
deb822_files=(/etc/apt/sources.list.d/*.sources)
list_files=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list)
shopt -u nullglob
existing_lists=()
for f in "${list_files[@]}"; do [ -f "$f" ] && existing_lists+=("$f"); done
: > "$APT_DIR/sources.list.d/debian-src.sources"
[ ${#deb822_files[@]} -eq 0 ] || deb822_sources "${deb822_files[@]}" > "$APT_DIR/sources.list.d/debian-src.sources"
[ ${#existing_lists[@]} -eq 0 ] || one_line_sources "${existing_lists[@]}" > "$APT_DIR/sources.list"
if [ ! -s "$APT_DIR/sources.list.d/debian-src.sources" ] && [ ! -s "$APT_DIR/sources.list" ]; then
  die "the machine's apt sources (/etc/apt/sources.list, /etc/apt/sources.list.d) name no $SUITE suite"
fi

echo "$LABEL: refreshing the $SUITE source index"
if ! apt-get "${APT_OPTIONS[@]}" -q update > "$APT_DIR/update.log" 2>&1 \
   || grep -qE '^(E:|Err:|W: (Failed to fetch|Some index files))' "$APT_DIR/update.log"; then
  if compgen -G "$APT_DIR/lists/*Sources*" >/dev/null; then
    echo "$LABEL: WARNING: could not refresh the source index (see $APT_DIR/update.log);" \
         "going on with the one fetched before" >&2
  else
    sed 's/^/  /' "$APT_DIR/update.log" >&2
    die "could not fetch the $SUITE source index with the machine's apt sources (log: $APT_DIR/update.log)"
  fi
fi

# The exact source packages apt would fetch now: name, size and SHA-256 of each .dsc (which
# holds the digests of the rest).
declare -A DSC
for package in "${PACKAGES[@]}"; do
  uris=$(apt-get "${APT_OPTIONS[@]}" -qq source --print-uris "$package" 2>&1) \
    || die "no source package $package in the $SUITE index: $uris"
  line=$(printf '%s\n' "$uris" | awk '$2 ~ /\.dsc$/ { print $2, $3, $4; exit }')
  [ -n "$line" ] || die "apt names no .dsc for $package: $uris"
  DSC[$package]=$line
done
