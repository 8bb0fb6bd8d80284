# The service's base address must be HTTPS with a host, and carry no user name or password,
# query or fragment: the client joins the service's paths to it, and sends passwords to it.
# The client checks every other address it is given the same way (ServiceConfig).
function(tavrin_service_url_problem url out)
    set(problem "")
    if(NOT url MATCHES "^[Hh][Tt][Tt][Pp][Ss]://")
        set(problem "it is not an https:// address")
    elseif(url MATCHES "^[^:]+://[^/?#]*@")
        set(problem "it names a user")
    elseif(NOT url MATCHES "^[^:]+://[^/?#:@]+(:[0-9]+)?(/|$)")
        set(problem "it names no host")
    elseif(url MATCHES "[?#]")
        set(problem "it has a query or a fragment")
    endif()
    set(${out} "${problem}" PARENT_SCOPE)
endfunction()
