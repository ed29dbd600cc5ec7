# The job every cluster test splits: an example's model with simulate,
# Pr and E<> queries (one E<> decided by runs once the state budget is
# cut), its CSV, and the one-machine answer it must merge to. Sourced;
# needs $verify and $work; sets job_args and writes $work/one/.
cp "$source_dir/examples/mapk-cascade.xml" "$work/model.xml"
cat > "$work/model.q" <<'QUERIES'
E<> ERK > 0
simulate 12 [<=100] { ERK, MEK, Raf }
Pr[<=60](<> ERK > 2)
Pr[<=60]([] MEK < 6)
QUERIES
job_args=(model.xml model.q --seed 11 --runs 203 --csv runs.csv)
mkdir -p "$work/one"
(cd "$work" && "$verify" "${job_args[@]}" > one/answers && mv runs.csv one/runs.csv)
