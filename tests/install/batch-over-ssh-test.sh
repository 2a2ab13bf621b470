#!/usr/bin/env bash
# scripts/batch-example.sh across two "machines": this one (":") and an ssh login to it
# through an sshd of the test's own, on a free loopback port, with a host key and a user key
# made here. Every recording's results must arrive and the job log must show both hosts.
# Nothing outside the scratch directory is read or written: no ~/.ssh, no /etc/ssh.
#
#   batch-over-ssh-test.sh SOURCE_DIR QUORVEX_BATCH
#
# Exit status 77 (ctest's SKIP_RETURN_CODE) where the ssh login cannot be set up here.
set -euo pipefail
source_dir="$1"
batch="$2"

skip() {
  echo "SKIPPED: $*" >&2
  exit 77
}

sshd_bin="$(command -v sshd || true)"
[ -n "$sshd_bin" ] || [ ! -x /usr/sbin/sshd ] || sshd_bin=/usr/sbin/sshd
[ -n "$sshd_bin" ] || skip "no sshd (Debian's openssh-server; scripts/install-deps.sh installs it)"
for tool in ssh ssh-keygen parallel; do
  command -v "$tool" >/dev/null || skip "no $tool (scripts/install-deps.sh installs it)"
done
# As root, sshd insists on its privilege separation directory, which the package's service
# creates at boot; it is empty run-time state, not configuration.
if [ "$(id -u)" -eq 0 ] && [ ! -d /run/sshd ]; then
  mkdir -m 0755 /run/sshd 2>/dev/null || skip "cannot create /run/sshd, which sshd needs as root"
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/quorvex-ssh.XXXXXX")"
sshd_pid=""
cleanup() {
  if [ -n "$sshd_pid" ]; then
    kill "$sshd_pid" 2>/dev/null || true
    wait "$sshd_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

user="$(id -un)"
ssh-keygen -q -t ed25519 -N '' -C quorvex-test-host -f "$scratch/host_key"
ssh-keygen -q -t ed25519 -N '' -C quorvex-test-user -f "$scratch/user_key"
cp "$scratch/user_key.pub" "$scratch/authorized_keys"

# The variables a job needs on the far side travel with it, as they would to a real node
# (the sanitizer build's options among them).
forwarded=(QT_QPA_PLATFORM LC_ALL QUORVEX_SEED ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS)

start_sshd() {
  local port="$1"
  cat >"$scratch/sshd_config" <<CONF
ListenAddress 127.0.0.1
Port $port
HostKey $scratch/host_key
AuthorizedKeysFile $scratch/authorized_keys
PidFile $scratch/sshd.pid
UsePAM no
StrictModes no
PermitRootLogin yes
PasswordAuthentication no
KbdInteractiveAuthentication no
PubkeyAuthentication yes
AllowUsers $user
AcceptEnv ${forwarded[*]}
CONF
  "$sshd_bin" -D -f "$scratch/sshd_config" -E "$scratch/sshd.log" &
  sshd_pid=$!
}

write_ssh_config() {
  cat >"$scratch/ssh_config" <<CONF
Host quorvex-test
  HostName 127.0.0.1
  Port $1
  User $user
  IdentityFile $scratch/user_key
  IdentitiesOnly yes
  BatchMode yes
  StrictHostKeyChecking no
  UserKnownHostsFile $scratch/known_hosts
  ConnectTimeout 5
  SendEnv ${forwarded[*]}
CONF
}
ssh_command="ssh -F $scratch/ssh_config"

# A free port: the kernel's choice of the ephemeral range is not visible from a shell, so try
# a few at random until sshd holds one and answers a login.
logged_in=no
for attempt in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 40000))
  write_ssh_config "$port"
  start_sshd "$port"
  for _ in $(seq 50); do
    kill -0 "$sshd_pid" 2>/dev/null || break
    if $ssh_command quorvex-test true 2>"$scratch/ssh.err"; then
      logged_in=yes
      break
    fi
    sleep 0.1
  done
  [ "$logged_in" = yes ] && break
  kill "$sshd_pid" 2>/dev/null || true
  wait "$sshd_pid" 2>/dev/null || true
  sshd_pid=""
done
if [ "$logged_in" != yes ]; then
  skip "no ssh login to $user@127.0.0.1 through a test sshd: $(tail -n 3 "$scratch/sshd.log" 2>/dev/null | tr '\n' ' ') $(tail -n 1 "$scratch/ssh.err" 2>/dev/null)"
fi
echo "sshd of the test on 127.0.0.1:$port (pid $sshd_pid)"
# The probe above logged in once; the jobs sent over ssh must add logins of their own.
logins_before=$(grep -c "Accepted publickey for $user" "$scratch/sshd.log" || true)

# Four small recordings: slices of the planted sample, each still with its stimulus records.
in="$scratch/recordings"
out="$scratch/results"
mkdir -p "$in"
sample="$source_dir/data/samples/planted_responses_pairs.txt"
lines=$(wc -l <"$sample")
for i in 1 2 3 4; do
  head -n $((lines * i / 8)) "$sample" >"$in/well $i.txt"
done

export QT_QPA_PLATFORM=offscreen QUORVEX_SEED=1
status=0
SSHLOGIN="1/$ssh_command quorvex-test,1/:" JOBS=1 QUORVEX_BATCH="$batch" \
  "$source_dir/scripts/batch-example.sh" "$in" "$out" --set toff=0.5 --run unitclust ||
  status=$?
echo "--- job log"
cat "$out/joblog.txt"
if [ "$status" -ne 0 ]; then
  echo "FAILED: batch-example.sh exited with $status" >&2
  exit 1
fi

failed=0
for i in 1 2 3 4; do
  dir="$out/well $i"
  for file in spikes.tvn stim.tvn param.tvn param.data psthm.data Classes/psthist.txt \
              figures/unitclust/figure-1.png; do
    if [ ! -s "$dir/$file" ]; then
      echo "FAILED: well $i: $file did not arrive" >&2
      failed=1
    fi
  done
  if [ "$(tail -c 8 "$dir/param.tvn" 2>/dev/null)" != "3.000000" ]; then
    echo "FAILED: well $i: param.tvn carries no completion mark" >&2
    failed=1
  fi
done

# The job log's Host column (the second): each job where it ran.
hosts="$(awk -F'\t' 'NR > 1 { print $2 }' "$out/joblog.txt" | sort | uniq -c)"
echo "--- jobs per host"
echo "$hosts"
if ! awk -F'\t' 'NR > 1 && $2 == ":" { found = 1 } END { exit !found }' "$out/joblog.txt"; then
  echo "FAILED: no job ran on this machine (:)" >&2
  failed=1
fi
if ! awk -F'\t' 'NR > 1 && $2 ~ /quorvex-test/ { found = 1 } END { exit !found }' \
    "$out/joblog.txt"; then
  echo "FAILED: no job ran over ssh (quorvex-test)" >&2
  failed=1
fi
logins=$(grep -c "Accepted publickey for $user" "$scratch/sshd.log" || true)
if [ "$logins" -le "$logins_before" ]; then
  echo "FAILED: the test sshd logged no login of the jobs" >&2
  failed=1
fi
[ "$failed" -eq 0 ] || exit 1
echo "PASSED: 4 recordings, results complete, jobs on both hosts"
