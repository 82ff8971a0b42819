#!/usr/bin/env bash
# The work of one backup run as a plain shell script, the yardstick of the run benchmark: on a demo
# installation (tools/demo-install.sh) it stops the product's three services, stops and starts the two
# Firebird services, runs gfix and gbak five times per database in the alias file's order with their
# output collected in a log, and starts the product's services again. No checks, no questions.
#   shell-backup-run.sh <demo folder>
set -u
folder=$1
. "$folder/env.sh"
init=$BRANTMOOR_INIT_DIR
bin=${BRANTMOOR_DEMO_INSTALLATION}Firebird/Bin
backup=$BRANTMOOR_DEMO_BACKUP
account=(-user SYSDBA -password plumbcart)
log=$folder/shell-run.log
product=(FKMobileServiceV4 FKZEFServerV4 FKZEFGuardianV4)
firebird=("FirebirdServerFenKestrel Zeiterfassung V4" "FirebirdGuardianFenKestrel Zeiterfassung V4")

mkdir -p "$backup"
: >"$log"
for s in "${product[@]}" "${firebird[@]}"; do "$init/$s" stop; done
for s in "${firebird[@]}"; do "$init/$s" start; done
while IFS= read -r line; do
  case $line in '' | '#'* | '['*) continue ;; esac
  db=${line#*=}
  name=${db##*/}
  {
    "$bin/gfix" -shut -force 0 "$db" "${account[@]}"
    "$bin/gfix" -v -full "$db" "${account[@]}"
    "$bin/gfix" -mend -full "$db" "${account[@]}"
    "$bin/gbak" -B -V -IG -Garbage -limbo "$db" "$backup/${name%.*}.fbk" "${account[@]}"
    "$bin/gfix" -online "$db" "${account[@]}"
  } >>"$log" 2>&1
done <"${BRANTMOOR_DEMO_INSTALLATION}Firebird/aliases.conf"
for s in "${product[@]}"; do "$init/$s" start; done
