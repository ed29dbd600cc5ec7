# The experiment every cluster test splits: an example's network under a
# condition and a small scan, with measured data, a threshold, runs.csv,
# readouts.json and (where gnuplot is) the plots; and the one-machine
# folder and summary it must merge to. Sourced; needs $experiment,
# $source_dir and $work; sets experiment_args and writes
# $work/one-experiment/ and $work/one-summary.
cp "$source_dir/examples/mapk-cascade.xgmml" "$work/net.xgmml"
cp -R "$source_dir/templates" "$work/templates"
printf 'observableId\tsimulationConditionId\ttime\tmeasurement\tnoiseParameters\nERK\treference\t50\t2\t0.5\nERK\tslow\t80\t1.5\t0.5\n' > "$work/measured.tsv"
experiment_args=(net.xgmml --runs 7 --seed 5 --grid 12 --until 80 --csv --format json --threshold 'ERK>=2'
  --condition 'slow:Ras-GTP (phosphorylation) Raf.k*=0.5' --scan 'MEK.levels=5:15:3:lin' --data measured.tsv
  --templates templates --out experiment-out)
command -v gnuplot > /dev/null || experiment_args+=(--no-plots)
(cd "$work" && "$experiment" "${experiment_args[@]}" > one-summary && mv experiment-out one-experiment &&
  sed -i 's#experiment-out/#one-experiment/#' one-summary)
