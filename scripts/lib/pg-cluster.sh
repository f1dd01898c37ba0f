# Throw-away PostgreSQL 15 clusters on a unix socket only, for the local services and the
# tests. Sourced by scripts/services and tests/services/accounts/test-cluster. PostgreSQL
# refuses to run as root, so as root the cluster runs as the `postgres` user from a folder that
# user owns.
pg_bin=/usr/lib/postgresql/15/bin

as_cluster_user() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# A new folder owned by the cluster's user, mode 0700. As root it lives under the
# postgres user's home or /tmp, which that user can reach; else under the given parent.
cluster_new_folder() {  # parent prefix
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- mktemp -d "$1/$2.XXXXXX"
  else
    mkdir -p "$1" && mktemp -d "$1/$2.XXXXXX"
  fi
}

cluster_init() {  # folder
  as_cluster_user "$pg_bin/initdb" -D "$1/data" --locale=C.UTF-8 --encoding=UTF8 -A trust \
    -U postgres >"$1/initdb.log" 2>&1
}

cluster_start() {  # folder [extra server options]
  as_cluster_user "$pg_bin/pg_ctl" -D "$1/data" -l "$1/postgres.log" -w -t 60 \
    -o "-k $1 -c listen_addresses='' -c max_connections=200 ${2:-}" start >/dev/null
}

cluster_stop() {  # folder
  [ -f "$1/data/postmaster.pid" ] || return 0
  as_cluster_user "$pg_bin/pg_ctl" -D "$1/data" -m fast -w -t 60 stop >/dev/null 2>&1
}

cluster_sql() {  # folder database sql
  "$pg_bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$1" -U postgres -d "$2" -c "$3" >/dev/null
}

# The owner role that runs the migrations and owns the service's database.
cluster_bootstrap() {  # folder database
  cluster_sql "$1" postgres "create role koravent_owner login createrole" &&
    cluster_sql "$1" postgres "create database $2 owner koravent_owner"
}
