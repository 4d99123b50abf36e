#!/usr/bin/env bash
# Starts the most useful program of a finished build tree:
#   the workbench (with the sample project when the build has one and no
#   arguments are given), else the PLC runtime simulator in a run folder of
#   its own.
set -euo pipefail
build=$1; shift || true
root=$(cd "$(dirname "$0")/.." && pwd)

if [ -x "$build/bin/VireoplanV4" ]; then
  # The build tree is the installation: bin/ (program, VP_PLC_CombineLib.ini),
  # config/menudef.xml, Simulation/SoftPlcHost.
  sample="$build/project/Sample/Sample.vpk"
  if [ $# -eq 0 ] && [ -f "$sample" ]; then
    set -- "$sample"
  fi
  exec "$build/bin/VireoplanV4" "$@"
fi

if [ -x "$build/bin/SoftPlcHost" ]; then
  run="$build/run/Simulation"
  mkdir -p "$run/simrun/ffx0"
  cp -f "$build/bin/SoftPlcHost" "$run/"
  cd "$run"
  exec ./SoftPlcHost "$@"
fi

echo "Built libraries:"
ls -1 "$build/lib"
