# Read by CPack when it makes a package: what differs for the Debian package.
if(CPACK_GENERATOR STREQUAL "DEB")
    # apt shows the first line of the description in its lists: what the program is.
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "client for the railway passenger-mileage web service")
endif()
