#!/usr/bin/perl
# Holds a socket until it is killed, for a test that needs something at an
# address, and says on stdout once it is there:
#   hold_socket.pl unix PATH   listens at PATH ('@' first: the abstract namespace); says "ready"
#   hold_socket.pl tcp         listens on a free port of 127.0.0.1; says the port
#   hold_socket.pl tcp-deaf    binds a free port of 127.0.0.1 without listening,
#                              so connections to it are refused; says the port
use strict;
use warnings;
use Socket;

$| = 1;
my ($kind, $path) = @ARGV;
my $socket;
if ($kind eq 'unix') {
    socket($socket, PF_UNIX, SOCK_STREAM, 0) or die "hold_socket: socket: $!\n";
    (my $name = $path) =~ s/^@/\0/;
    bind($socket, pack_sockaddr_un($name)) or die "hold_socket: bind $path: $!\n";
    listen($socket, 5) or die "hold_socket: listen: $!\n";
    print "ready\n";
} elsif ($kind eq 'tcp' || $kind eq 'tcp-deaf') {
    socket($socket, PF_INET, SOCK_STREAM, 0) or die "hold_socket: socket: $!\n";
    bind($socket, pack_sockaddr_in(0, inet_aton('127.0.0.1'))) or die "hold_socket: bind: $!\n";
    if ($kind eq 'tcp') { listen($socket, 5) or die "hold_socket: listen: $!\n"; }
    my ($port) = unpack_sockaddr_in(getsockname($socket));
    print "$port\n";
} else {
    die "hold_socket: unix PATH, tcp or tcp-deaf, not '$kind'\n";
}
sleep;
