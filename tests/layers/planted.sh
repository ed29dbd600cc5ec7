#!/usr/bin/env bash
# scripts/check-layers against a copy of src/ with one wrong include
# planted at a time: each must be found, with its file and line, and the
# untouched copy must pass.
#   planted.sh SOURCE_ROOT
set -uo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root/src" "$work/src"

fail=0
if ! out=$("$root/scripts/check-layers" "$work" 2>&1); then
  echo "FAIL: the untouched tree is refused:"; echo "$out"; fail=1
fi

# file that includes | what it includes (one layer or stage too high, or a neighbour)
while IFS='|' read -r file target; do
  [ -z "$file" ] && continue
  cp "$work/$file" "$work/saved"
  echo "#include \"$target\"" >>"$work/$file"
  line=$(wc -l <"$work/$file")
  if out=$("$root/scripts/check-layers" "$work" 2>&1); then
    echo "FAIL: $file including $target passes"; fail=1
  elif ! grep -qF "$file:$line: includes \"$target\"" <<<"$out"; then
    echo "FAIL: $file including $target: not named at line $line:"; echo "$out"; fail=1
  fi
  mv "$work/saved" "$work/$file"
done <<'CASES'
src/verify/model/lexer.cpp|verify/exact/reachability.h
src/verify/model/evaluator.cpp|verify/stochastic/sum_tree.h
src/verify/exact/state_queue.cpp|verify/stochastic/sum_tree.h
src/verify/stochastic/sum_tree.cpp|verify/exact/reachability.h
src/verify/stochastic/band.cpp|verify/answer/query_reader.h
src/verify/exact/wide_table.cpp|verify/answer/verification.h
src/verify/ode/mean_field.cpp|verify/stochastic/sum_tree.h
src/verify/stochastic/sum_tree.cpp|verify/ode/mean_field.h
src/verify/model/lexer.cpp|verify/ode/mean_field.h
src/verify/answer/trace.cpp|check/finding.h
src/verify/exact/state_numbering.cpp|verify/transient/rate_matrix.h
src/verify/stochastic/rate_failure.cpp|verify/transient/transient_engine.h
src/verify/transient/uniformization.cpp|verify/answer/engines.h
src/network/network.cpp|verify/model/model.h
src/base/source.cpp|xml/xml.h
src/convert/conversion.cpp|apps/quorvel/run.h
src/apps/quorvel-check/run.cpp|apps/quorvel-verify/run.h
src/convert/conversion.cpp|sbml/sbml_network.h
src/sbml/sbml_ids.cpp|apps/quorvel-sbml/run.h
CASES

[ $fail = 0 ] && echo "layers: every planted include found"
exit $fail
