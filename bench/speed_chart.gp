# Seconds per picture, one cluster of bars a picture set, one bar a viewer line.
#   gnuplot -e "data='speed.dat'; output='speed.png'; columns=N; colours='#rrggbb ...'" \
#     bench/speed_chart.gp
# speed.dat: a header row of line names, then one row a set: its quoted name and a
# figure a line (NaN where the line did not paint every picture); colours: one a line.
set terminal pngcairo size 900,520 font "DejaVu Sans,10"
set output output
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.85 border -1
set boxwidth 0.9
set ylabel "seconds per picture, paint to paint (lower is faster)"
set yrange [0:*]
set grid ytics
# The sets' names are long: slanted, they never run into each other.
set xtics nomirror rotate by 30 right
set bmargin 10
set key top right vertical
set datafile missing "NaN"
plot for [c=2:columns] data using c:xtic(1) title columnheader(c) lc rgb word(colours, c - 1)
