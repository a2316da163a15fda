#!/usr/bin/env bash
# Builds a developer's home folder to try the tool and the application on as a Linux user would:
# caches of pip, go, npm, cargo, JetBrains (with its local history) and Mozilla; three projects
# with build output; a git repository with two extra worktrees; Claude Code transcripts (one of
# a deleted folder); Ollama and Hugging Face models; an orphaned Flatpak data folder; old
# installers; duplicate photos; and a Trash of many items (5,000 unless given). Sizes are real
# allocated bytes (random data), about 300 MB in all. Not run by the tests.
# Usage: scripts/fixture-home.sh HOME [trash-items]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 HOME [trash-items]" >&2; exit 2; }
home=$1
trash_items=${2:-5000}
mkdir -p "$home"
home=$(cd "$home" && pwd)

blob() {  # path size-in-KiB: a file of random bytes
  mkdir -p "$(dirname "$1")"
  head -c "$(($2 * 1024))" /dev/urandom >"$1"
}
old() {  # path days: sets the modification time that many days back
  touch -d "$2 days ago" "$1"
}

# Caches.
for i in $(seq 1 40); do blob "$home/.cache/pip/http/$((i % 7))/wheel-$i" 256; done
for i in $(seq 1 60); do blob "$home/.cache/go-build/$((i % 16))/obj-$i-d" 512; done
for i in $(seq 1 30); do blob "$home/.npm/_cacache/content-v2/sha512/$i" 384; done
mkdir -p "$home/.npm/_npx/abc/node_modules/pkg" && blob "$home/.npm/_npx/abc/node_modules/pkg/index.js" 64
for i in $(seq 1 25); do blob "$home/.cargo/registry/cache/index/crate-$i.crate" 512; done
blob "$home/.cache/JetBrains/IntelliJIdea2024.3/caches/content.dat" 4096
blob "$home/.cache/JetBrains/IntelliJIdea2024.3/index/ids.dat" 2048
blob "$home/.cache/JetBrains/IntelliJIdea2024.3/LocalHistory/changes.storageData" 1024
blob "$home/.cache/mozilla/firefox/abcd.default-release/cache2/entries/E1" 3072
blob "$home/.cache/thumbnails/large/t1.png" 512

# Projects with build output, and a repository with two extra worktrees.
for p in api web tool; do
  mkdir -p "$home/code/$p"
  echo "{\"name\":\"$p\"}" >"$home/code/$p/package.json"
  for i in $(seq 1 20); do blob "$home/code/$p/node_modules/dep$i/index.js" 200; done
  blob "$home/code/$p/dist/bundle.js" 1024
done
repo=$home/code/service
if command -v git >/dev/null && [ ! -d "$repo/.git" ]; then
  mkdir -p "$repo"
  git -C "$repo" init -q
  echo hello >"$repo/README"
  git -C "$repo" -c user.email=t@e -c user.name=t add README
  git -C "$repo" -c user.email=t@e -c user.name=t commit -qm init
  git -C "$repo" worktree add -q "$home/code/service-fix" -b fix
  git -C "$repo" worktree add -q "$home/code/service-exp" -b exp
  for i in $(seq 1 10); do blob "$home/code/service-exp/target/debug/o$i" 512; done
fi

# Coding-agent leftovers: transcripts of a live project and of a deleted folder.
live=$home/.claude/projects/$(echo "$home/code/api" | tr / -)
gone=$home/.claude/projects/$(echo "$home/code/removed-experiment" | tr / -)
mkdir -p "$live" "$gone"
for i in 1 2 3; do
  printf '{"type":"user","cwd":"%s","sessionId":"s%d","timestamp":"2026-09-01T10:00:00Z"}\n' \
    "$home/code/api" "$i" >"$live/s$i.jsonl"
  head -c 300000 /dev/urandom | base64 -w 200 | sed 's/.*/{"type":"assistant","text":"&"}/' >>"$live/s$i.jsonl"
done
printf '{"type":"user","cwd":"%s","sessionId":"g1","timestamp":"2026-08-01T10:00:00Z"}\n' \
  "$home/code/removed-experiment" >"$gone/g1.jsonl"
head -c 600000 /dev/urandom | base64 -w 200 | sed 's/.*/{"type":"assistant","text":"&"}/' >>"$gone/g1.jsonl"
old "$gone/g1.jsonl" 90
old "$live/s1.jsonl" 90

# Local models.
blob "$home/.ollama/models/blobs/sha256-aaaa" 20480
mkdir -p "$home/.ollama/models/manifests/registry.ollama.ai/library/tiny"
echo '{"layers":[{"digest":"sha256:aaaa","size":20971520}]}' \
  >"$home/.ollama/models/manifests/registry.ollama.ai/library/tiny/latest"
blob "$home/.cache/huggingface/hub/models--org--small/blobs/b1" 16384
mkdir -p "$home/.cache/huggingface/hub/models--org--small/snapshots/main"

# An orphaned Flatpak data folder, old installers, duplicate photos.
blob "$home/.var/app/org.gimp.GIMP/config/GIMP/2.10/sessionrc" 64
blob "$home/.var/app/org.gimp.GIMP/cache/gimp/thumb" 2048
for f in tool_1.2_amd64.deb Editor-3.1.AppImage driver-old.deb; do
  blob "$home/Downloads/$f" 8192
  old "$home/Downloads/$f" 120
done
blob "$home/Pictures/holiday/beach.jpg" 4096
mkdir -p "$home/Pictures/backup"
cp "$home/Pictures/holiday/beach.jpg" "$home/Pictures/backup/beach.jpg"
cp "$home/Pictures/holiday/beach.jpg" "$home/Downloads/beach (1).jpg"

# A full Trash.
trash=$home/.local/share/Trash
mkdir -p "$trash/files" "$trash/info"
for i in $(seq 1 "$trash_items"); do
  name="old-note-$i.txt"
  head -c 2048 /dev/urandom >"$trash/files/$name"
  printf '[Trash Info]\nPath=%s\nDeletionDate=2026-10-01T12:00:00\n' \
    "$home/Documents/$name" >"$trash/info/$name.trashinfo"
done
echo "fixture-home: $home ($(du -sh "$home" | cut -f1))"
