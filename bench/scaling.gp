# The search latency against the history size, with the irreducible work of the same run.
# gnuplot -e "data='search.dat'; out='scaling.png'" scaling.gp
set terminal pngcairo size 900,560 noenhanced
set output out
set title "Seekstrip: Enter until the browser has started"
set xlabel "history entries"
set ylabel "milliseconds"
set logscale x
set xrange [5:60000]
# The scale follows the medians; a long outlier's bar is cut at the top.
stats data using 2 nooutput
set yrange [0:STATS_max * 2.5]
set key top left
set grid
plot data using 1:2:3:4 with yerrorlines lw 2 pt 7 title "search (median, min-max)", \
     data using 1:5:6:7 with yerrorlines lw 2 pt 5 title "file rewrite + browser start (median, min-max)", \
     data using 1:($5*2) with lines dt 2 lw 1 title "2 x file rewrite + start (target)"
