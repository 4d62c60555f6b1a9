# The persistent mode beside the CGI programs, behind lighttpd: sourced by bench/run.sh.
# Two lighttpd servers run side by side on 127.0.0.1 with the same URL paths: one starts every
# request's program as a CGI (mod_cgi, scripts/lighttpd-conf.sh), the other hands the requests
# to a pool of FastCGI processes that mod_fastcgi starts ("bin-path"): the release nvr.cgi, and
# the floors' code in libfcgi's accept loop (floor.fcgi, page_floor.fcgi). Defines:
#   fastcgi_conf CONF PORT DOCROOT ROOT ERRORLOG SOCKETS PATH=PROGRAM[=REQUESTS]...
#                             writes the FastCGI server's configuration: /cgi-bin/PATH served by
#                             a pool of PROGRAM, each process ending itself after REQUESTS
#                             (NVR_FASTCGI_MAX_REQUESTS; without, the program's own bound)
#   http_load ROUND LABEL SERVER_PID PORT TARGET CONNECTIONS SECONDS [SCRIPT]
#                             loads TARGET with wrk and prints one line of figures (below)
#   http_load_table TSV FLOOR_LABEL     the throughput table of the lines, as Markdown
#   http_wait_table TSV                 what a waited exchange adds in each mode, as Markdown
# Needs cookie (the signed-in session), work and fastcgi_procs (processes in each pool).

fastcgi_procs=${BENCH_FASTCGI_PROCS:-2}

# One pool per program; lighttpd starts the processes at its start and starts them again when
# one ends (nvr.cgi ends itself after a bounded number of requests). The key is a path prefix,
# so PATH_INFO is the rest of the path (the request id), as the CGI gets it.
fastcgi_conf() {  # conf port docroot root errorlog sockets name=program...
    local conf=$1 port=$2 docroot=$3 root=$4 errorlog=$5 sockets=$6 pool
    shift 6
    {
        cat <<CONF
server.document-root = "$docroot"
server.bind = "127.0.0.1"
server.port = $port
server.modules = ("mod_fastcgi")
server.errorlog = "$errorlog"
server.http-parseopts = ("url-normalize" => "disable")
fastcgi.server = (
CONF
        for pool in "$@"; do
            local path=${pool%%=*} rest=${pool#*=} program bound environment
            program=${rest%%=*}
            bound=${rest#"$program"}
            environment="\"NVR_ROOT\" => \"$root\", \"PATH\" => \"/usr/bin:/bin\""
            [ -z "$bound" ] ||
                environment="$environment, \"NVR_FASTCGI_MAX_REQUESTS\" => \"${bound#=}\""
            cat <<POOL
    "/cgi-bin/$path" => ((
        "bin-path" => "$program",
        "socket" => "$sockets/$(echo "$path" | tr / _).socket",
        "max-procs" => $fastcgi_procs,
        "bin-environment" => ($environment),
        "check-local" => "disable"
    )),
POOL
        done
        echo ")"
    } >"$conf"
}

# CPU time in clock ticks of a process: its own (user + system), and that of its children it
# has reaped (a CGI program, a FastCGI process that ended).
proc_ticks() {  # pid
    awk '{ sub(/^.*\) /, ""); print $12 + $13, $14 + $15 }' "/proc/$1/stat" 2>/dev/null ||
        echo "0 0"
}

# The busy clock ticks of the whole machine (all cores).
machine_ticks() {
    awk '$1 == "cpu" { print $2 + $3 + $4 + $7 + $8 + $9; exit }' /proc/stat
}

# server_snapshot PID: "own reaped" of the server, then "pid ticks" of each living child.
server_snapshot() {
    proc_ticks "$1"
    local child
    for child in $(pgrep -P "$1" || true); do
        echo "$child $(proc_ticks "$child" | cut -d' ' -f1)"
    done
}

# The program's CPU between two snapshots: the reaped children's growth, plus each living
# child's growth, less what a child that ended between them had used before the first (its
# whole time is in the reaped figure).
program_ticks() {  # before after
    awk 'FNR == 1 { reaped[FILENAME == ARGV[1]] = $2; next }
         FILENAME == ARGV[1] { before[$1] = $2; next }
         { after[$1] = $2 }
         END {
             total = reaped[0] - reaped[1]
             for (pid in after) total += after[pid] - (pid in before ? before[pid] : 0)
             for (pid in before) if (!(pid in after)) total -= before[pid]
             print total
         }' "$1" "$2"
}

# One load of a target, printed as a tab-separated line:
#   round label requests/s requests errors median_latency_ms program_s server_s wrk_s wall_s
#   machine_s
# requests and requests/s count the answers of status 2xx only; errors are the others and wrk's
# socket errors.
# program_s is the CPU of the programs that answered (the CGI processes or the FastCGI pool),
# server_s lighttpd's own, wrk_s the load tool's, machine_s the busy time of all cores.
http_load() {  # round label server_pid port target connections seconds [wrk script]
    local round=$1 label=$2 server=$3 port=$4 target=$5 connections=$6 seconds=$7
    local script=() out=$work/wrk.txt ticks
    [ -z "${8:-}" ] || script=(-s "$8")
    ticks=$(getconf CLK_TCK)
    server_snapshot "$server" >"$work/snapshot.before"
    local machine_before start end machine_after wrk_times
    machine_before=$(machine_ticks)
    start=$(date +%s%N)
    # The subshell's "times" line for its children is wrk's CPU time.
    wrk_times=$( (wrk -t1 -c"$connections" -d"${seconds}s" --latency -H "Cookie: $cookie" \
        "${script[@]}" "http://127.0.0.1:$port$target" >"$out"
        times) | tail -n 1)
    end=$(date +%s%N)
    machine_after=$(machine_ticks)
    server_snapshot "$server" >"$work/snapshot.after"
    if grep -q 'Non-2xx\|Socket errors' "$out"; then
        echo "bench: $label ($target) answered errors under load:" >&2
        cat "$out" >&2
    fi
    local own_before own_after program
    own_before=$(head -n 1 "$work/snapshot.before" | cut -d' ' -f1)
    own_after=$(head -n 1 "$work/snapshot.after" | cut -d' ' -f1)
    program=$(program_ticks "$work/snapshot.before" "$work/snapshot.after")
    awk -v round="$round" -v label="$label" -v program="$program" \
        -v own="$((own_after - own_before))" -v machine="$((machine_after - machine_before))" \
        -v wall="$(((end - start) / 1000))" -v ticks="$ticks" -v wrk_times="$wrk_times" '
        function seconds(text,    parts) {  # "1m2.345s"
            split(text, parts, /[ms]/)
            return parts[1] * 60 + parts[2]
        }
        function ms(text) {  # "850.00us", "1.23ms", "1.01s"
            if (text ~ /us$/) return text / 1000
            if (text ~ /ms$/) return text + 0
            if (text ~ /m$/) return text * 60000
            return text * 1000
        }
        / requests in / { requests = $1; sub(/,$/, "", $4); duration = ms($4) / 1000 }
        /Non-2xx or 3xx responses:/ { errors += $NF }
        /Socket errors:/ { for (i = 3; i <= NF; i++) if ($i ~ /^[0-9]+,?$/) errors += $i + 0 }
        $1 == "50%" { latency = ms($2) }
        END {
            split(wrk_times, parts, " ")
            # Only the answers that came: an error page of lighttpd is no served request.
            requests -= errors
            rps = duration > 0 ? requests / duration : 0
            printf "%s\t%s\t%.1f\t%d\t%d\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\n", round, label,
                   rps, requests, errors, latency, program / ticks, own / ticks,
                   seconds(parts[1]) + seconds(parts[2]), wall / 1e6, machine / ticks
        }' "$out"
}

# The throughput table: medians over the rounds of each label; requests/s against the floor CGI
# of the same round, CPU per request against the floor's median.
http_load_table() {  # tsv floor_label
    awk -F'\t' -v floor="$2" '
    function median(list, n,    i, j, t) {
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && list[j] < list[j - 1]; j--) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
        return n % 2 ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
    }
    function per(value, count) { return count > 0 ? value / count : 0 }
    # Medians of the label: rps, ratio (to the floor of the round), cpu, all, the four cores.
    function summarize(label,    r, n, f, g) {
        n = 0; text[label] = ""
        for (r = 1; r <= rounds; r++) {
            if (!((label, r) in row)) continue
            split(row[label, r], f, "\t"); split((floor, r) in row ? row[floor, r] : "", g, "\t")
            n++
            a1[n] = f[3]; a2[n] = per(f[3], g[3]); a3[n] = per(f[7], f[4]); a4[n] = per(f[7] + f[8], f[4])
            a5[n] = per(f[7], f[10]); a6[n] = per(f[8], f[10]); a7[n] = per(f[9], f[10]); a8[n] = per(f[11], f[10])
            errors[label] += f[5]
            text[label] = text[label] sprintf("%s%.0f", n > 1 ? ", " : "", f[3])
        }
        rps[label] = median(a1, n); ratio[label] = median(a2, n); cpu[label] = median(a3, n)
        all[label] = median(a4, n); program[label] = median(a5, n); server[label] = median(a6, n)
        load[label] = median(a7, n); machine[label] = median(a8, n)
    }
    $1 !~ /^[0-9]+$/ || $4 == 0 { next }
    {
        row[$2, $1] = $0; if ($1 + 0 > rounds) rounds = $1 + 0
        if (!($2 in seen)) { seen[$2] = 1; order[++labels] = $2 }
    }
    END {
        for (l = 1; l <= labels; l++) summarize(order[l])
        for (l = 1; l <= labels; l++) {
            label = order[l]
            printf "| %s | %.0f | %s | **%.2f×** | %.3f | **%.3f×** | %.3f | %.3f× | %.2f / %.2f / %.2f / %.2f | %d |\n",
                   label, rps[label], text[label], ratio[label], cpu[label] * 1000,
                   per(cpu[label], cpu[floor]), all[label] * 1000, per(all[label], all[floor]),
                   program[label], server[label], load[label], machine[label], errors[label]
        }
    }' "$1"
}

# What the waited exchange adds in each mode: the median latency of one connection's requests
# to the waiting page less that of "/7000" (same mode, same round), medians over the rounds.
http_wait_table() {  # tsv: labels "<mode>: <page>"
    awk -F'\t' '
    function median(list, n,    i, j, t) {
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && list[j] < list[j - 1]; j--) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
        return n % 2 ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
    }
    $1 !~ /^[0-9]+$/ || $4 == 0 { next }
    {
        split($2, name, ": "); mode = name[1]; page = name[2]
        latency[mode, page, $1] = $6; cpu[mode, page, $1] = ($7 + $8) / $4
        if ($1 + 0 > rounds) rounds = $1 + 0
        if (!(mode in modes)) { modes[mode] = 1; mode_order[++mode_count] = mode }
        if (!(page in pages)) { pages[page] = 1; if (page != "\"/7000\"") page_order[++page_count] = page }
    }
    END {
        for (p = 1; p <= page_count; p++) {
            page = page_order[p]
            for (m = 1; m <= mode_count; m++) {
                mode = mode_order[m]; n = 0
                for (r = 1; r <= rounds; r++) {
                    if (!((mode, page, r) in latency) || !((mode, "\"/7000\"", r) in latency)) continue
                    n++
                    base[n] = latency[mode, "\"/7000\"", r]; own[n] = latency[mode, page, r]
                    added[n] = own[n] - base[n]
                    cpu_added[n] = (cpu[mode, page, r] - cpu[mode, "\"/7000\"", r]) * 1000
                }
                if (n) printf "| %s | %s | %.3f | %.3f | **%.3f** | %.3f |\n", page, mode,
                       median(own, n), median(base, n), median(added, n), median(cpu_added, n)
            }
        }
    }' "$1"
}

# One ratio of two labels' figures: "rps" the median over the rounds of the round's requests/s
# ratio, "cpu" (the program's) and "all" (program and lighttpd) of the medians of CPU per
# request.
http_ratio() {  # tsv label base rps|cpu|all
    awk -F'\t' -v label="$2" -v base="$3" -v what="$4" '
    function median(list, n,    i, j, t) {
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && list[j] < list[j - 1]; j--) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
        return n % 2 ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
    }
    $1 ~ /^[0-9]+$/ && $4 > 0 && ($2 == label || $2 == base) {
        rps[$2, $1] = $3; rounds[$1] = 1
        cpu[$2, $1] = $7 / $4; all[$2, $1] = ($7 + $8) / $4
    }
    END {
        n = 0
        for (r in rounds) {
            if (!((label, r) in rps) || !((base, r) in rps)) continue
            n++; ratio[n] = rps[label, r] / rps[base, r]
            a[n] = cpu[label, r]; b[n] = cpu[base, r]; c[n] = all[label, r]; d[n] = all[base, r]
        }
        if (!n) { print "–"; exit }
        if (what == "rps") printf "%.2f\n", median(ratio, n)
        else if (what == "cpu") printf "%.3f\n", median(a, n) / median(b, n)
        else printf "%.3f\n", median(c, n) / median(d, n)
    }' "$1"
}
