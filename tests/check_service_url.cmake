# The configure step's check of the built-in service address, over good and bad addresses.
include(${ROOT}/cmake/ServiceUrl.cmake)

set(good "https://tavrin.example.com/" "HTTPS://127.0.0.1:8443/api/" "https://svc.example.com")
set(bad "http://tavrin.example.com/" "tavrin.example.com/" "https:///api/"
        "https://me:secret@tavrin.example.com/" "https://tavrin.example.com/?a=1"
        "https://tavrin.example.com/#top" "https://:8443/" "")
foreach(url IN LISTS good)
    tavrin_service_url_problem("${url}" problem)
    if(problem)
        message(FATAL_ERROR "refused ${url}: ${problem}")
    endif()
endforeach()
foreach(url IN LISTS bad)
    tavrin_service_url_problem("${url}" problem)
    if(NOT problem)
        message(FATAL_ERROR "took ${url}")
    endif()
endforeach()
