// Boost.URL compiled into the fuzz targets, so its parser is instrumented along with ours.
#include <boost/url/src.hpp>
