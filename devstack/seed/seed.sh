#!/usr/bin/env bash
# Seeds the demo data into a running stack's database and writes the accounts to a file.
# Usage: seed.sh SOCKET_DIR PORT ACCOUNTS_FILE   (called by scripts/devstack start --seed)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
socket="$1"
port="$2"
accounts="$3"
pgbin="${DEVSTACK_PG_BIN:-/usr/lib/postgresql/15/bin}"
domain="${ZENDREL_LOGIN_EMAIL_DOMAIN:-zendrel.local}"

# Values from the settings file, unless the environment already has them.
while IFS='=' read -r key value; do
  [[ "$key" =~ ^DEMO_[A-Z0-9_]+$ ]] || continue
  [ -n "${!key:-}" ] || export "$key=$value"
done <"$here/settings.env"

# The application's rule for a login name: lower case, anything but a-z, 0-9 and "-" becomes "-".
login_email() {
  local v
  v="$(echo "$1" | tr '[:upper:]' '[:lower:]' | sed -e 's/^ *//' -e 's/ *$//')"
  if [[ "$v" == *@* ]]; then echo "$v"; return; fi
  v="$(echo "$v" | sed -e 's/[^a-z0-9-]/-/g' -e 's/--*/-/g')"
  echo "$v@$domain"
}

args=()
for who in admin office worker1 worker2; do
  up="$(echo "$who" | tr '[:lower:]' '[:upper:]')"
  login_var="DEMO_${up}_LOGIN"
  pass_var="DEMO_${up}_PASSWORD"
  args+=(-v "${who}_login=${!login_var}" -v "${who}_email=$(login_email "${!login_var}")" -v "${who}_password=${!pass_var}")
done
args+=(-v "worker1_crew=$DEMO_WORKER1_CREW" -v "worker2_crew=$DEMO_WORKER2_CREW")

run_psql() {
  if [ "$(id -u)" -eq 0 ]; then set -- runuser -u postgres -- "$@"; fi
  PGOPTIONS="-c client_min_messages=error" "$@"
}
run_psql "$pgbin/psql" -X -q -v ON_ERROR_STOP=1 -h "$socket" -p "$port" -U postgres -d postgres "${args[@]}" -f "$here/demo.sql" >/dev/null

mkdir -p "$(dirname "$accounts")"
( umask 077
  { echo "Demo accounts of the local stack (login / password):"
    echo "  administrator  $DEMO_ADMIN_LOGIN / $DEMO_ADMIN_PASSWORD"
    echo "  office         $DEMO_OFFICE_LOGIN / $DEMO_OFFICE_PASSWORD"
    echo "  worker         $DEMO_WORKER1_LOGIN / $DEMO_WORKER1_PASSWORD  ($DEMO_WORKER1_CREW)"
    echo "  worker         $DEMO_WORKER2_LOGIN / $DEMO_WORKER2_PASSWORD  ($DEMO_WORKER2_CREW)"
  } >"$accounts" )
