// Boost.JSON compiled into the fuzz targets, so its parser is instrumented along with ours.
#include <boost/json/src.hpp>
