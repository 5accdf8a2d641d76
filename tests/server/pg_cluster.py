"""A PostgreSQL of a test's or a benchmark's own: a cluster made by initdb in a temporary folder,
reached on a unix socket there, started and stopped with pg_ctl. PostgreSQL refuses to run as
root: as root the cluster belongs to the user nobody and its programs run as that user."""
import os
import pwd
import shutil
import subprocess
import tempfile

PG_BIN = os.environ.get("TASTO_PG_BIN", "/usr/lib/postgresql/15/bin")


def can_run_postgres():
    """Why no cluster can be made here, or None."""
    if not os.access(os.path.join(PG_BIN, "initdb"), os.X_OK):
        return "no initdb in %s (Debian's postgresql; TASTO_PG_BIN names another folder)" % PG_BIN
    if os.geteuid() == 0:
        try:
            pwd.getpwnam("nobody")
        except KeyError:
            return "PostgreSQL does not run as root, and there is no user nobody to run it"
    return None


class Cluster:
    """The cluster, on a unix socket in its folder; settings are postgres -c settings."""

    def __init__(self, settings=()):
        self.folder = tempfile.mkdtemp(prefix="tasto-pg-")
        self.user = []
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            os.chown(self.folder, nobody.pw_uid, nobody.pw_gid)
            self.user = ["setpriv", "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid, "--clear-groups"]
        os.chmod(self.folder, 0o755)
        self.data = os.path.join(self.folder, "db")
        self.as_owner([os.path.join(PG_BIN, "initdb"), "-D", self.data, "-U", "tasto", "-A", "trust", "-E", "UTF8",
                       "--locale=C.UTF-8", "--no-sync"], 60)
        self.settings = " ".join("-c %s" % s for s in settings)
        self.start()

    def as_owner(self, command, timeout):
        done = subprocess.run(self.user + command, capture_output=True, text=True, timeout=timeout,
                              env=dict(os.environ, HOME=self.folder), cwd=self.folder)
        assert done.returncode == 0, (command, done.stdout, done.stderr)

    def start(self):
        options = "-k %s -c listen_addresses='' -p 5432 %s" % (self.folder, self.settings)
        self.as_owner([os.path.join(PG_BIN, "pg_ctl"), "-D", self.data, "-l", os.path.join(self.folder, "log"), "-w",
                       "-t", "30", "-o", options, "start"], 40)

    def stop(self, mode="fast"):
        self.as_owner([os.path.join(PG_BIN, "pg_ctl"), "-D", self.data, "-w", "-t", "30", "-m", mode, "stop"], 40)

    def url(self, database):
        return "postgresql:///%s?host=%s&user=tasto" % (database, self.folder)

    def psql(self, database, sql):
        done = subprocess.run(["psql", "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-d", self.url(database), "-c", sql],
                              capture_output=True, text=True, timeout=30)
        assert done.returncode == 0, (sql, done.stderr)
        return [line.split("|") for line in done.stdout.splitlines()]

    def new_database(self):
        Cluster.count = getattr(Cluster, "count", 0) + 1
        name = "proba%d" % Cluster.count
        self.psql("postgres", "CREATE DATABASE %s" % name)
        return name

    def close(self):
        try:
            self.stop("immediate")
        finally:
            shutil.rmtree(self.folder, ignore_errors=True)
