#!/usr/bin/env bash
# Four copies of the host with folders of their own on one vault that lies on a local NFS
# export mounted twice (two separate mounts, as two machines would have): copies 1 and 3 write
# through the first mount, copies 2 and 4 through the second. A manual check for a Debian
# machine with the NFS server installed (apt-get install nfs-kernel-server), run as root:
#   tests/reliability/nfs-four-copies.sh <build folder>
# NFS_VERSION picks the protocol version (default 4.2; 3 uses the separate lock protocol).
# Everything it sets up (export, mounts, folders) is undone on exit.
set -euo pipefail
build="$(cd "${1:?build folder}" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
version="${NFS_VERSION:-4.2}"
[ "$(id -u)" = 0 ] || { echo "nfs-four-copies: run as root" >&2; exit 2; }
command -v exportfs >/dev/null || { echo "nfs-four-copies: install nfs-kernel-server" >&2; exit 2; }

work="$(mktemp -d /var/tmp/mv-nfs-XXXXXX)"
export_dir="$work/export"
mkdir -p "$export_dir" "$work/a" "$work/b"
cleanup() {
  umount "$work/a" 2>/dev/null || true
  umount "$work/b" 2>/dev/null || true
  exportfs -u "127.0.0.1:$export_dir" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

systemctl start nfs-server 2>/dev/null || systemctl start nfs-kernel-server
exportfs -o "rw,sync,no_subtree_check,no_root_squash,fsid=$((RANDOM + 1000))" "127.0.0.1:$export_dir"
for m in a b; do
  mount -t nfs -o "vers=$version,nosharecache,hard" "127.0.0.1:$export_dir" "$work/$m"
done
mkdir "$work/a/vault"
echo "vault on NFS $version, mounted at $work/a and $work/b"
node "$here/four_copies.mjs" "$build" "$work/a/vault" "$work/b/vault"
