# Sums a callgrind output file's exclusive instruction counts per object (program or shared
# library) and prints "<label> | <total in millions> M | <object> <share>%, ..." for the objects
# with at least 5 % of the total, largest first. Usage: awk -v label=NAME -f this.awk FILE
# (-v total_only=1 prints the total alone, as a whole number).
#
# The format: "ob=(id) path" switches the object of the costs that follow ("ob=(id)" alone
# repeats an earlier one, and "cob=" lines name objects too); a cost line is "<position> <Ir>";
# the cost line after "calls=" is the inclusive cost of a call, counted where it is spent.
/^c?ob=/ {
    s = substr($0, index($0, "=") + 1)
    name = s
    if (match(s, /^\([0-9]+\)/)) {
        id = substr(s, 1, RLENGTH)
        name = substr(s, RLENGTH + 1)
        sub(/^ /, "", name)
        if (name != "") names[id] = name
        else name = names[id]
    }
    if (substr($0, 1, 1) == "o") object = name
    next
}
/^calls=/ { call_cost_follows = 1; next }
/^[0-9+*-]/ {
    if (call_cost_follows) { call_cost_follows = 0; next }
    spent[object] += $2
    total += $2
    next
}
END {
    if (total_only) { printf "%d\n", total; exit }
    count = 0
    for (o in spent) if (spent[o] * 20 >= total) { order[++count] = o }
    for (i = 2; i <= count; i++)
        for (j = i; j > 1 && spent[order[j]] > spent[order[j - 1]]; j--) {
            t = order[j]; order[j] = order[j - 1]; order[j - 1] = t
        }
    line = ""
    for (i = 1; i <= count; i++) {
        base = order[i]
        sub(/.*\//, "", base)
        line = line sprintf("%s%s %.0f%%", i > 1 ? ", " : "", base, 100 * spent[order[i]] / total)
    }
    printf "| %s | %.2f M | %s |\n", label, total / 1e6, line
}
