// Writes igplist.txt, the list of ionospheric grid points (IGPs) of the eleven SBAS IGP
// bands that the IGP selection dialog offers: one label "longitude, latitude" (whole
// degrees, east and north positive) per line, band 0 to band 10 in the bands' IGP order,
// the bands separated by one empty line, CR LF line ends.
//
// Bands 0 to 8 are the 40-degree longitude strips from 180W eastward: along each
// longitude the IGPs run south to north, every 5 degrees from 55S to 55N, with 65 and 75
// on the longitudes divisible by 10, and 85N at 180W, 90W, 0 and 90E, 85S at 140W, 50W,
// 40E and 130E. Bands 9 and 10 hold the northern and southern caps, latitude by latitude
// from 60 degrees poleward, each latitude eastward from 180W: 60 every 5 degrees of
// longitude, 65, 70 and 75 every 10, 85 every 30 (from 180W in the north, from 170W in the
// south).
#include "platform/core/StringList.h"

#include <cstdio>
#include <exception>
#include <vector>

namespace {

QString Label(int lon, int lat) { return QStringLiteral("%1, %2").arg(lon).arg(lat); }

// The latitudes of one longitude of bands 0 to 8, south to north.
std::vector<int> StripLatitudes(int lon)
{
    std::vector<int> lats;
    const bool tens = lon % 10 == 0;
    const bool south85 = lon == -140 || lon == -50 || lon == 40 || lon == 130;
    const bool north85 = lon == -180 || lon == -90 || lon == 0 || lon == 90;
    if (south85)
        lats.push_back(-85);
    if (tens)
        lats.insert(lats.end(), {-75, -65});
    for (int lat = -55; lat <= 55; lat += 5)
        lats.push_back(lat);
    if (tens)
        lats.insert(lats.end(), {65, 75});
    if (north85)
        lats.push_back(85);
    return lats;
}

QStringList StripBand(int band)
{
    QStringList labels;
    for (int lon = -180 + 40 * band; lon < -180 + 40 * (band + 1); lon += 5)
        for (int lat : StripLatitudes(lon))
            labels << Label(lon, lat);
    return labels;
}

// A polar cap: hemisphere +1 north (band 9), -1 south (band 10).
QStringList CapBand(int hemisphere)
{
    QStringList labels;
    const struct {
        int lat, step, firstLon;
    } rings[] = {{60, 5, -180}, {65, 10, -180}, {70, 10, -180}, {75, 10, -180},
                 {85, 30, hemisphere > 0 ? -180 : -170}};
    for (const auto &ring : rings)
        for (int lon = ring.firstLon; lon < ring.firstLon + 360; lon += ring.step)
            labels << Label(lon, hemisphere * ring.lat);
    return labels;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_igplist <igplist.txt>\n");
        return 2;
    }
    qv::StringList list;
    for (int band = 0; band <= 10; ++band) {
        if (band > 0)
            list.Add(QString());
        const QStringList labels = band <= 8 ? StripBand(band) : CapBand(band == 9 ? 1 : -1);
        for (const QString &label : labels)
            list.Add(label);
    }
    try {
        list.SaveToFileAtomic(QString::fromLocal8Bit(argv[1]), qv::AtLink::Replace);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_igplist: %s\n", e.what());
        return 1;
    }
    return 0;
}
